// The readers of standard input: integers as "%d" reads them, the characters and the digit
// sum of a line by the text-stream rules, the line numbers and the messages of a failed read,
// across every block boundary, from a file and from a pipe fed in small chunks.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kit/hook.hpp"
#include "kit/input.hpp"
#include "test_io.hpp"

namespace {

using kit::IntRead;
using kit::LineEnd;
using kit::ReadStatus;
using test_io::Input;
using test_io::OwnReader;

// The runs of a line as Reader::each_run_of_line hands them, kept as the characters they
// are: up to the line feed that the C library finds, less a carriage return given back.
struct Characters {
    std::vector<int>& seen;
    const unsigned char* take(const unsigned char* p, const unsigned char* end)
    {
        const auto* nl = static_cast<const unsigned char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const unsigned char* const stop = nl != nullptr ? nl : end;
        for (; p != stop; ++p)
            seen.push_back(static_cast<signed char>(*p));
        return stop;
    }
    void take_back(unsigned char c)
    {
        ASSERT_FALSE(seen.empty());
        ASSERT_EQ(seen.back(), c);
        seen.pop_back();
    }
};

// The rest of the input as the line reader sees it, each line end as '\n'.
std::string rest_of(kit::Reader& in)
{
    std::string rest;
    std::vector<int> line;
    while (in.each_run_of_line(Characters{line}) == LineEnd::line_end) {
        rest.append(line.begin(), line.end());
        rest += '\n';
        line.clear();
    }
    rest.append(line.begin(), line.end());
    return rest;
}

// The rest of the line summed as numfold sums it, each character c adding c - 48 (the byte
// plus a constant: the reader's quick path), or as another term adds it (called on each byte).
struct LineSum {
    std::int64_t sum = 0;
    LineEnd end = LineEnd::line_end;
};
template <class Term>
LineSum total_of_line(kit::Reader& in, Term term)
{
    LineSum s;
    s.end = in.sum_over_line(s.sum, term);
    return s;
}
LineSum digit_sum_of_line(kit::Reader& in)
{
    return total_of_line(in, [](int c) { return c - 48; });
}

// Terms of each kind, as a program may write them.
constexpr auto digit_value = [](int c) { return c - 48; };
constexpr auto twice_less_48 = [](int c) { return 2 * c - 48; };
constexpr auto square = [](int c) { return c * c; };
// A byte plus a constant everywhere but at one byte that a line may hold, 0x80 (-128).
constexpr auto all_but_0x80 = [](int c) { return c == -128 ? 0 : c + 1; };
int not_constexpr(int c) { return c - 48; }

// Which terms take the quick path: only those that are the byte plus a constant at every
// character, and known to be so when the program is built.
static_assert(kit::BytePlusConstant<decltype(digit_value)>);
static_assert(kit::BytePlusConstant<decltype([](int c) { return c; })>);
static_assert(kit::BytePlusConstant<decltype([](int c) -> std::int64_t { return c + 5000000000; })>);
static_assert(!kit::BytePlusConstant<decltype(twice_less_48)>);
static_assert(!kit::BytePlusConstant<decltype(square)>);
static_assert(!kit::BytePlusConstant<decltype(all_but_0x80)>);
static_assert(!kit::BytePlusConstant<decltype([](int c) { return not_constexpr(c); })>);
static_assert(!kit::BytePlusConstant<decltype(&not_constexpr)>);
static_assert(!kit::BytePlusConstant<decltype([k = 1](int c) { return c + k; })>);

struct IntCase {
    std::string input;
    ReadStatus status;
    std::int32_t value;
    std::string unread;  // through the line reader, so "\r\n" reads as "\n"
};

const IntCase int_cases[] = {
    {"42", ReadStatus::ok, 42, ""},
    {" \t\n\v\f\r-17x", ReadStatus::ok, -17, "x"},
    {"+5 6", ReadStatus::ok, 5, " 6"},
    {"12\r\n", ReadStatus::ok, 12, "\n"},
    {"-0", ReadStatus::ok, 0, ""},
    {"000000000000000000000000000012 ", ReadStatus::ok, 12, " "},
    {"-000000000000000000000000002147483648", ReadStatus::ok, INT32_MIN, ""},
    {"2147483647\n", ReadStatus::ok, INT32_MAX, "\n"},
    {"-2147483648", ReadStatus::ok, INT32_MIN, ""},
    {"2147483648", ReadStatus::out_of_range, 0, ""},
    {"-2147483649 1", ReadStatus::out_of_range, 0, " 1"},
    {"99999999999999999999999999999999999999y", ReadStatus::out_of_range, 0, "y"},
    {"-", ReadStatus::no_number, 0, ""},
    {"-x", ReadStatus::no_number, 0, "x"},
    {"- 5", ReadStatus::no_number, 0, " 5"},
    {"+\n3", ReadStatus::no_number, 0, "\n3"},
    {"--5", ReadStatus::no_number, 0, "-5"},
    {"x5", ReadStatus::no_number, 0, "x5"},
    {std::string("\0 5", 3), ReadStatus::no_number, 0, std::string("\0 5", 3)},
    {"", ReadStatus::end_of_input, 0, ""},
    {" \n\n ", ReadStatus::end_of_input, 0, ""},
};

TEST(ReadInt, FollowsTheDecimalRulesAndLeavesTheRestUnread)
{
    for (std::size_t chunk : test_io::feeds({0, 1})) {
        for (const IntCase& c : int_cases) {
            SCOPED_TRACE("input \"" + c.input + "\", chunk " + std::to_string(chunk));
            Input input(c.input, chunk);
            OwnReader in(input.fd());
            const IntRead read = in.read_int();
            EXPECT_EQ(read.status, c.status);
            if (c.status == ReadStatus::ok) {
                EXPECT_EQ(read.value, c.value);
            }
            EXPECT_EQ(rest_of(in), c.unread);
        }
    }
}

TEST(ReadInt, NumbersTheLinesAndSaysWhatItFound)
{
    Input input("1\n2\n\n  x\n");
    OwnReader in(input.fd());
    EXPECT_EQ(in.read_int().value, 1);
    EXPECT_EQ(in.read_int().value, 2);
    EXPECT_FALSE(in.read_int().ok());
    EXPECT_EQ(kit::describe(in.failure()), "radek 4: ocekavano cele cislo, nalezeno \"x\"");
}

TEST(ReadInt, CountsTheLinesBeforeAndAfterALineIsTotalled)
{
    // Found by fuzzing: the line end before a failure was lost when the rest of the line
    // was read next.
    Input input("\n\xc8\n");
    OwnReader in(input.fd());
    EXPECT_FALSE(in.read_int().ok());
    EXPECT_EQ(in.failure().line, 2);
    EXPECT_EQ(digit_sum_of_line(in).sum, 0xc8 - 256 - 48);
    EXPECT_EQ(in.read_int().status, ReadStatus::end_of_input);
    EXPECT_EQ(in.failure().line, 2);
}

TEST(ReadInt, DescribesEveryFailure)
{
    const struct {
        std::string input;
        std::string message;
    } cases[] = {
        {"5\n", "radek 1: ocekavano cele cislo, nalezen konec vstupu"},
        {"5\n\n", "radek 2: ocekavano cele cislo, nalezen konec vstupu"},
        {"5 -\x01", "radek 1: ocekavano cele cislo, nalezeno \"-\\x01\""},
        {"5\n-", "radek 2: ocekavano cele cislo, nalezeno \"-\" a konec vstupu"},
        {"5\n\xe1", "radek 2: ocekavano cele cislo, nalezeno \"\\xe1\""},
        {"5 \"", "radek 1: ocekavano cele cislo, nalezeno \"\\\"\""},
        {"5 -2147483649", "radek 1: ocekavano cele cislo od -2147483648 do 2147483647, nalezeno \"-2147483649\""},
        {"5 12345678901234567890123456789012345678901234567890",
         "radek 1: ocekavano cele cislo od -2147483648 do 2147483647, nalezeno \"1234567890123456789012345678901234567...\""},
        // As typed: the sign and the leading zeros too.
        {"5 +2147483648", "radek 1: ocekavano cele cislo od -2147483648 do 2147483647, nalezeno \"+2147483648\""},
        {"5 -0000000000000000000000000000000000099999999999",
         "radek 1: ocekavano cele cislo od -2147483648 do 2147483647, nalezeno \"-000000000000000000000000000000000009...\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        Input input(c.input);
        OwnReader in(input.fd());
        EXPECT_EQ(in.read_int().value, 5);
        EXPECT_FALSE(in.read_int().ok());
        EXPECT_EQ(kit::describe(in.failure()), c.message);
    }
}

TEST(ReadInt, QuotesALongNumberInTheQuoteWidth)
{
    // Runs of digits and a sign, some just long enough to be shortened: the quote holds all
    // of a run up to the width, and the width in all, "..." at its end, beyond it.
    for (std::size_t length : {kit::Found::room, kit::Found::room + 1, kit::Found::quote_width, std::size_t{200}}) {
        SCOPED_TRACE(length);
        std::string typed = "-";
        for (std::size_t i = 1; i < length; ++i)
            typed += static_cast<char>('1' + i % 9);
        Input input("5 " + typed + " 6");
        OwnReader in(input.fd());
        EXPECT_EQ(in.read_int().value, 5);
        EXPECT_EQ(in.read_int().status, ReadStatus::out_of_range);
        const std::string message = kit::describe(in.failure());
        const std::size_t open = message.find('"');
        ASSERT_NE(open, std::string::npos);
        const std::string quote = message.substr(open + 1, message.size() - open - 2);
        if (length <= kit::Found::room)
            EXPECT_EQ(quote, typed);
        else
            EXPECT_EQ(quote, typed.substr(0, kit::Found::quote_width - 3) + "...");
        EXPECT_LE(quote.size(), kit::Found::quote_width);
        EXPECT_EQ(in.read_int().value, 6);
    }
}

TEST(ReadInt, CrossesBlockBoundariesWithoutLosingDigits)
{
    // Numbers of every length, so that some straddle each block boundary.
    std::string text;
    std::vector<std::int32_t> expected;
    for (std::int32_t i = 0; text.size() < 300000; ++i) {
        const std::int32_t v = (i % 2 == 0 ? 1 : -1) * static_cast<std::int32_t>((static_cast<std::uint32_t>(i) * 2654435761u) >> (i % 31));
        expected.push_back(v);
        text += std::to_string(v) + (i % 7 == 0 ? "\r\n" : " ");
    }
    for (std::size_t chunk : test_io::feeds({0, 4093})) {
        Input input(text, chunk);
        OwnReader in(input.fd());
        for (std::int32_t v : expected) {
            const IntRead read = in.read_int();
            ASSERT_TRUE(read.ok());
            ASSERT_EQ(read.value, v);
        }
        EXPECT_EQ(in.read_int().status, ReadStatus::end_of_input);
    }
}

TEST(ReadInt, CallsItsHookBeforeEveryWaitForInput)
{
    // So that a prompt is seen while the program waits: once for each read of the input
    // (the bytes, then their end), none once the input has ended.
    struct Count {
        int calls = 0;
        void add() { ++calls; }
    } waits;
    Input input("7 8");
    OwnReader in(input.fd(), kit::Hook::to<&Count::add>(waits));
    EXPECT_EQ(waits.calls, 0);
    EXPECT_EQ(in.read_int().value, 7);
    EXPECT_EQ(waits.calls, 1);
    EXPECT_EQ(in.read_int().value, 8);
    EXPECT_EQ(in.read_int().status, ReadStatus::end_of_input);
    EXPECT_EQ(waits.calls, 2);
}

TEST(ReadInt, ReportsAReadError)
{
    OwnReader in(-1);
    const IntRead read = in.read_int();
    EXPECT_EQ(read.status, ReadStatus::read_error);
    EXPECT_EQ(kit::describe(in.failure()).rfind("cteni standardniho vstupu selhalo: ", 0), 0u);
}

struct LineCase {
    std::string input;
    std::vector<int> chars;
    LineEnd end;
};

const LineCase line_cases[] = {
    {"987\n", {'9', '8', '7'}, LineEnd::line_end},
    {"\n", {}, LineEnd::line_end},
    {"", {}, LineEnd::end_of_input},
    {"98", {'9', '8'}, LineEnd::end_of_input},
    {"9\r\n", {'9'}, LineEnd::line_end},
    {"\r\n", {}, LineEnd::line_end},
    {"9\r7\n", {'9', 13, '7'}, LineEnd::line_end},
    {"9\r\r\n", {'9', 13}, LineEnd::line_end},
    {"9\r", {'9', 13}, LineEnd::end_of_input},
    {"\r\r", {13, 13}, LineEnd::end_of_input},
    {std::string("a\0\xe1\x7f\x80\xff\n", 7), {'a', 0, -31, 127, -128, -1}, LineEnd::line_end},
    {"12\nnot this\n", {'1', '2'}, LineEnd::line_end},
};

TEST(LineReading, FollowsTheTextStreamRules)
{
    for (std::size_t chunk : test_io::feeds({0, 1, 2})) {
        for (const LineCase& c : line_cases) {
            SCOPED_TRACE("input \"" + c.input + "\", chunk " + std::to_string(chunk));
            {
                Input input(c.input, chunk);
                OwnReader in(input.fd());
                std::vector<int> seen;
                const kit::LineEnd end = in.each_run_of_line(Characters{seen});
                EXPECT_EQ(end, c.end);
                EXPECT_EQ(seen, c.chars);
            }
            // Each term's total against the sum of its values on the characters seen.
            const auto check_total = [&](const char* name, auto term) {
                SCOPED_TRACE(name);
                Input input(c.input, chunk);
                OwnReader in(input.fd());
                const LineSum total = total_of_line(in, term);
                std::int64_t sum = 0;
                for (int v : c.chars)
                    sum += term(v);
                EXPECT_EQ(total.sum, sum);
                EXPECT_EQ(total.end, c.end);
            };
            check_total("c - 48", digit_value);
            check_total("2 * c - 48", twice_less_48);
            check_total("c * c", square);
            check_total("c + 1 but 0 at -128", all_but_0x80);
            check_total("a function", &not_constexpr);
        }
    }
}

TEST(LineReading, AddsTheTermAsWritten)
{
    // Worked by hand: 2 * c - 48 over "987" is 2 * (57 + 56 + 55) - 3 * 48, and c * c over
    // 0x80 0xff 0x01 is 128^2 + 1 + 1. A carriage return before the line feed adds nothing;
    // any other adds its term at 13.
    struct Case {
        std::string input;
        std::int64_t twice_less_48, square;
    };
    const Case cases[] = {
        {"987\n", 192, 57 * 57 + 56 * 56 + 55 * 55},
        {"\x80\xff\x01\r\n", 2 * (-128 - 1 + 1) - 3 * 48, 16386},
        {"9\r7\r", 2 * (57 + 13 + 55 + 13) - 4 * 48, 57 * 57 + 169 + 55 * 55 + 169},
    };
    for (std::size_t chunk : test_io::feeds({0, 1})) {
        for (const Case& c : cases) {
            SCOPED_TRACE("input \"" + c.input + "\", chunk " + std::to_string(chunk));
            Input first(c.input, chunk);
            OwnReader in(first.fd());
            EXPECT_EQ(total_of_line(in, twice_less_48).sum, c.twice_less_48);
            Input second(c.input, chunk);
            OwnReader again(second.fd());
            EXPECT_EQ(total_of_line(again, square).sum, c.square);
        }
    }
}

TEST(LineReading, LeavesTheNextLineUnread)
{
    Input input("12\n34\r\n5");
    OwnReader in(input.fd());
    EXPECT_EQ(digit_sum_of_line(in).sum, 3);
    EXPECT_EQ(rest_of(in), "34\n5");
}

TEST(LineReading, TotalsEveryByteOfALongLine)
{
    // Every byte value but the line feed (and Ctrl+Z where it ends the input), over several
    // blocks, against a plain sum.
    std::string line;
    std::int64_t sum = 0;
    for (std::uint32_t i = 0; line.size() < 1500000; ++i) {
        auto b = static_cast<unsigned char>((i * 2654435761u) >> 24);
        if (b == '\n' || b == '\r' || (kit::os::ctrl_z_ends_input && b == 26))
            b = 0x80;
        line += static_cast<char>(b);
        sum += (b < 128 ? b : b - 256) - 48;
    }
    Input input(line + "\nx");
    OwnReader in(input.fd());
    const LineSum total = digit_sum_of_line(in);
    EXPECT_EQ(total.sum, sum);
    EXPECT_EQ(total.end, LineEnd::line_end);

    std::int64_t squares = 0;
    for (const char b : line)
        squares += static_cast<signed char>(b) * static_cast<signed char>(b);
    Input again(line + "\nx");
    OwnReader in_again(again.fd());
    const LineSum total_of_squares = total_of_line(in_again, square);
    EXPECT_EQ(total_of_squares.sum, squares);
    EXPECT_EQ(total_of_squares.end, LineEnd::line_end);
}

TEST(LineReading, ReportsAReadError)
{
    OwnReader in(-1);
    EXPECT_EQ(digit_sum_of_line(in).end, LineEnd::read_error);
    EXPECT_EQ(in.failure().status, ReadStatus::read_error);
}

}  // namespace
