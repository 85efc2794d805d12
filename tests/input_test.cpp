// The readers of standard input: integers as "%d" reads them, the characters and the digit
// sum of a line by the text-stream rules, the line numbers and the messages of a failed read,
// across every block boundary, from a file and from a pipe fed in small chunks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "kit/hook.hpp"
#include "kit/input.hpp"
#include "test_io.hpp"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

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

// Sequences of numbers, made at random from a table of the kinds of text a sequence holds, and
// read both by the reader and by a plain model of the "%d" rules and the line rules written
// here, byte by byte over the whole input: every value, every failure (its line and what it
// quotes), how much is used up after each read, the rest of a line read in the middle of a
// block of numbers, and what a file is given back. The plain numbers read ahead a block at a
// time and the exact path one at a time must both agree with it wherever a number, a sign, a
// failure or the end of the bytes at hand falls.
struct Model {
    const std::string& in;
    std::size_t pos = 0;
    std::int64_t line = 1;  // of pos
    std::size_t counted = 0;

    static bool space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    static bool digit(unsigned char c) { return c >= '0' && c <= '9'; }
    unsigned char at(std::size_t i) const { return static_cast<unsigned char>(in[i]); }
    std::int64_t line_at(std::size_t p)
    {
        for (; counted < p; ++counted)
            line += in[counted] == '\n';
        return line;
    }

    struct Read {
        explicit Read(ReadStatus s) : status(s) {}
        ReadStatus status;
        std::int32_t value = 0;
        std::int64_t line = 0;
        std::string found;  // all of it, not shortened
        bool then_end_of_input = false;
    };
    Read read_int()
    {
        while (pos < in.size() && space(at(pos)))
            ++pos;
        if (pos == in.size()) {
            std::int64_t l = line_at(pos);
            if (pos > 0 && in[pos - 1] == '\n' && l > 1)
                --l;
            Read r(ReadStatus::end_of_input);
            r.line = l;
            return r;
        }
        Read r(ReadStatus::ok);
        bool negative = false;
        if (at(pos) == '-' || at(pos) == '+') {
            negative = at(pos) == '-';
            r.found += in[pos++];
            r.then_end_of_input = pos == in.size();
        }
        if (pos == in.size() || !digit(at(pos))) {
            if (pos < in.size())
                r.found += in[pos];
            r.status = ReadStatus::no_number;
            r.line = line_at(pos);
            return r;
        }
        r.then_end_of_input = false;
        std::uint64_t v = 0;
        for (; pos < in.size() && digit(at(pos)); ++pos) {
            r.found += in[pos];
            v = std::min<std::uint64_t>(v * 10 + (at(pos) - '0'), std::uint64_t{1} << 40);
        }
        if (v > 2147483647u + (negative ? 1u : 0u)) {
            r.status = ReadStatus::out_of_range;
            r.line = line_at(pos);
            return r;
        }
        r.value = static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v));
        return r;
    }

    // The rest of the line as the line reader hands it, and whether a line end ended it.
    std::string rest_of_line(bool& line_end)
    {
        const std::size_t nl = in.find('\n', pos);
        line_end = nl != std::string::npos;
        std::string rest = in.substr(pos, (line_end ? nl : in.size()) - pos);
        if (line_end && !rest.empty() && rest.back() == '\r')
            rest.pop_back();
        pos = line_end ? nl + 1 : in.size();
        return rest;
    }
};

// Text of one kind for a sequence; `odds` in 1000 that a piece is of it. A number may follow
// another with no white space between them only where it begins with a minus sign.
struct Piece {
    int odds;
    std::string (*make)(std::mt19937& random);
};
std::string digits_of(std::mt19937& random, int n)
{
    std::string d;
    for (int i = 0; i < n; ++i)
        d += static_cast<char>('0' + random() % 10);
    return d;
}
const Piece pieces[] = {
    {300, [](std::mt19937& r) { return std::string(r() % 2 ? "-" : "") + digits_of(r, 1 + static_cast<int>(r() % 9)); }},
    {150, [](std::mt19937& r) { return std::string(r() % 2 ? "-" : "") + digits_of(r, 1 + static_cast<int>(r() % 3)); }},
    {60, [](std::mt19937& r) { return std::string(r() % 2 ? "-" : "") + (r() % 2 ? "0" : digits_of(r, 9)); }},
    // Ten digits and more: in range, just beyond it, leading zeros, far beyond it.
    {30, [](std::mt19937& r) { return std::string(r() % 2 ? "-" : "") + (r() % 2 ? "1" : "2") + digits_of(r, 9); }},
    {20, [](std::mt19937& r) {
         const char* const edges[] = {"2147483647", "-2147483648", "2147483648", "-2147483649", "-1000000000", "9999999999"};
         return std::string(edges[r() % 6]);
     }},
    {15, [](std::mt19937& r) { return std::string(1 + r() % 12, '0') + digits_of(r, 1 + static_cast<int>(r() % 9)); }},
    {5, [](std::mt19937& r) { return digits_of(r, 11 + static_cast<int>(r() % 40)); }},
    {10, [](std::mt19937& r) { return "+" + digits_of(r, 1 + static_cast<int>(r() % 9)); }},
    // White space of every kind the reader skips, alone and in runs.
    {407, [](std::mt19937& r) {
         const char* const spaces[] = {" ", "\n", "\r\n", "\t", "\v", "\f", "\r", " \n\t", "\n\n\n", "                "};
         return std::string(spaces[r() % 10]);
     }},
    // What ends a sequence, or fails it: a letter, NUL, high bytes, a sign that no digit
    // follows, a sign after a sign, a byte next to the digits' or the white space's.
    {3, [](std::mt19937& r) {
         const std::string stops[] = {"x", std::string(1, '\0'), "\x80", "\xff", "-", "+", "--5", "- 5", "-\n", ":", "/", "\x08"};
         return stops[r() % 12];
     }},
};

std::string sequence_of(std::mt19937& random, std::size_t size)
{
    std::string text;
    while (text.size() < size) {
        int pick = static_cast<int>(random() % 1000);
        const Piece* piece = pieces;
        for (; pick >= piece->odds && piece + 1 != std::end(pieces); ++piece)
            pick -= piece->odds;
        std::string next = piece->make(random);
        const bool joins = Model::digit(static_cast<unsigned char>(next[0])) || next[0] == '+';
        if (!text.empty() && Model::digit(static_cast<unsigned char>(text.back())) && joins)
            text += ' ';
        text += next;
    }
    return text;
}

#ifdef _WIN32
long long offset_of(int fd)
{
    return _lseeki64(fd, 0, SEEK_CUR);
}
#else
long long offset_of(int fd)
{
    return lseek(fd, 0, SEEK_CUR);
}
#endif

// Reads the whole of `text` through `in` and the model side by side: a number at a time, now
// and then the rest of a line, and the rest of the line after each failure that leaves its
// byte unread. From a file, it may give the rest back after `give_back_after` reads.
void read_as_the_model(const std::string& text, std::size_t chunk, std::mt19937& random, long give_back_after)
{
    Input input(text, chunk);
    OwnReader in(input.fd());
    Model model{text};
    for (long reads = 0;; ++reads) {
        SCOPED_TRACE("read " + std::to_string(reads) + " at byte " + std::to_string(model.pos));
        if (reads == give_back_after) {
            in.give_back();
            ASSERT_EQ(offset_of(input.fd()), static_cast<long long>(model.pos));
            return;
        }
        if (random() % 64 == 0) {
            bool line_end = false;
            const std::string want = model.rest_of_line(line_end);
            std::vector<int> seen;
            const LineEnd end = in.each_run_of_line(Characters{seen});
            ASSERT_EQ(std::string(seen.begin(), seen.end()), want);
            ASSERT_EQ(end, line_end ? LineEnd::line_end : LineEnd::end_of_input);
            ASSERT_EQ(in.consumed(), model.pos);
            continue;
        }
        const Model::Read want = model.read_int();
        const IntRead got = in.read_int();
        ASSERT_EQ(got.status, want.status);
        ASSERT_EQ(in.consumed(), model.pos);
        if (want.status == ReadStatus::ok) {
            ASSERT_EQ(got.value, want.value);
            continue;
        }
        const kit::ReadFailure& failure = in.failure();
        ASSERT_EQ(failure.line, want.line);
        if (want.status == ReadStatus::end_of_input)
            return;
        const kit::Found& found = failure.found;
        ASSERT_EQ(std::string(found.bytes, found.size), want.found.substr(0, kit::Found::room));
        ASSERT_EQ(found.shortened, want.found.size() > kit::Found::room);
        ASSERT_EQ(found.then_end_of_input, want.then_end_of_input);
        if (want.status == ReadStatus::no_number) {
            bool line_end = false;
            const std::string rest = model.rest_of_line(line_end);
            std::vector<int> seen;
            ASSERT_EQ(in.each_run_of_line(Characters{seen}), line_end ? LineEnd::line_end : LineEnd::end_of_input);
            ASSERT_EQ(std::string(seen.begin(), seen.end()), rest);
        }
    }
}

TEST(ReadInt, ReadsSequencesAsThePlainRulesDo)
{
    std::mt19937 random(11);
    for (int round = 0; round < 40; ++round) {
        // Mostly a few blocks of numbers; now and then more than the reader's block holds, so
        // that the file is read in parts too.
        const std::size_t size = round % 20 == 19 ? (std::size_t{1} << 18) + 4000 : 64 + random() % 6000;
        const std::string text = sequence_of(random, size);
        for (std::size_t chunk : test_io::feeds({0, round < 4 ? 1u : 61u, 4093})) {
            SCOPED_TRACE("round " + std::to_string(round) + ", chunk " + std::to_string(chunk));
            const long give_back_after = chunk == 0 && round % 2 == 1 ? static_cast<long>(random() % 400) : -1;
            read_as_the_model(text, chunk, random, give_back_after);
        }
    }
}

// The places that the sequences at random reach only by chance: a plain block of numbers
// with something else at each place of it, each number's end at each place of a block, and
// the end of the input right after digits, a sign or white space.
TEST(ReadInt, ReadsEveryPlaceOfABlockAsThePlainRulesDo)
{
    std::mt19937 random(12);
    const std::string plain = "-12 345\n-6789\t01 -2 33333333 -444444444\r\n5 -66 7\n";
    const std::string others[] = {"x", std::string(1, '\0'), "\xe1", "+", "-", "--", "- ", "+7", "1234567890", "-2147483649",
                                  "00000000000", " ", "\n", "\r", ""};
    for (const std::string& other : others) {
        for (std::size_t at = 0; at <= 130; ++at) {
            std::string text;
            while (text.size() < 200)
                text += plain;
            text.insert(at, other);
            for (const std::size_t end : {text.size(), at + other.size()}) {
                SCOPED_TRACE("\"" + other + "\" at " + std::to_string(at) + ", ending at " + std::to_string(end));
                read_as_the_model(text.substr(0, end), 0, random, -1);
            }
        }
    }
}

// Each form of the reading ahead by itself, from every place of sequences at random, of the
// plain block with something else in it and of blocks full of numbers: each number it hands
// out is the model's next read, a value and the position after it, and every form reads as
// many.
TEST(ReadInt, ReadsAheadInEachFormAsThePlainRulesDo)
{
    using Form = int (*)(unsigned char*, const unsigned char*, std::int32_t*, unsigned char**);
    struct Named {
        const char* name;
        Form read;
    };
    std::vector<Named> forms = {{"every processor's", kit::detail::read_ahead}};
#ifdef KIT_WIDE_AVX2
    if (kit::wide::avx2::runs_here_with_bmi())
        forms.push_back({"AVX2 and BMI", kit::detail::read_ahead_avx2});
    if (kit::wide::avx512::runs_here())
        forms.push_back({"AVX-512", kit::detail::read_ahead_avx512});
#endif
    std::mt19937 random(13);
    std::vector<std::string> texts;
    for (int round = 0; round < 30; ++round)
        texts.push_back(sequence_of(random, 600));
    const std::string plain = "-12 345\n-6789\t01 -2 33333333 -444444444\r\n5 -66 7\n";
    for (const char* other : {"x", "+", "-", "1234567890", "-2147483649", "00000000000", "\n"}) {
        for (std::size_t at = 0; at <= 70; at += 3) {
            std::string text;
            while (text.size() < 400)
                text += plain;
            texts.push_back(text.insert(at, other));
        }
    }
    // Blocks as full as they get, up to 32 numbers, which the AVX-512 form converts eight at a
    // time: one digit apart by each byte of white space, or minus signs with none between the
    // numbers, and as densely numbers of one to three digits among some of nine and ten.
    const char spaces[] = " \t\n\v\f\r";
    std::string ones, negatives, mixed;
    for (int i = 0; ones.size() < 400; ++i) {
        ones += static_cast<char>('0' + i % 10);
        ones += spaces[i % 6];
        negatives += '-';
        negatives += static_cast<char>('0' + i % 10);
    }
    while (mixed.size() < 400) {
        const auto kind = random() % 32;
        const bool negative = random() % 2 == 1;
        if (!mixed.empty() && (!negative || random() % 2 == 1))
            mixed += spaces[random() % 6];
        const int digits = kind < 24 ? 1 : kind < 28 ? 2 + static_cast<int>(kind % 2)
                                                     : 9 + static_cast<int>(kind / 31);
        mixed += std::string(negative ? "-" : "") + (kind == 28 ? "000000001" : digits_of(random, digits));
    }
    texts.insert(texts.end(), {ones, negatives, mixed});
    for (const std::string& text : texts) {
        // The room that a byte source keeps around its bytes, filled with digits that no
        // number may take in.
        const std::string room_before(kit::look_behind, '7'), room_after(kit::look_ahead, '7');
        const std::string held = room_before + text + std::string(1, '\0') + room_after;
        std::vector<unsigned char> bytes(held.begin(), held.end());
        unsigned char* const first = bytes.data() + kit::look_behind;
        unsigned char* const end = first + text.size();  // the 0 after the bytes at hand
        for (std::size_t from = 0; from + 65 <= text.size(); ++from) {
            std::vector<int> counts(forms.size(), -1);
            for (std::size_t f = 0; f < forms.size(); ++f) {
                SCOPED_TRACE(std::string(forms[f].name) + " form from byte " + std::to_string(from) + " of \"" + text + "\"");
                // Filled anew for each form, lest one that leaves a number out pass on what
                // the form before it wrote there: with a value of ten digits, which none hands
                // out.
                std::int32_t values[kit::detail::ahead_room];
                unsigned char* ends[kit::detail::ahead_room];
                std::fill(std::begin(values), std::end(values), std::numeric_limits<std::int32_t>::min());
                std::fill(std::begin(ends), std::end(ends), nullptr);
                counts[f] = forms[f].read(first + from, end, values, ends);
                ASSERT_LE(counts[f], kit::detail::ahead_room);
                Model model{text};
                model.pos = from;
                for (int i = 0; i < counts[f]; ++i) {
                    const Model::Read want = model.read_int();
                    ASSERT_EQ(want.status, ReadStatus::ok) << "number " << i;
                    EXPECT_EQ(values[i], want.value) << "number " << i;
                    ASSERT_EQ(ends[i] - first, static_cast<std::ptrdiff_t>(model.pos)) << "number " << i;
                }
            }
            for (std::size_t f = 1; f < forms.size(); ++f)
                EXPECT_EQ(counts[f], counts[0]) << forms[f].name << " form from byte " << from;
        }
    }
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
