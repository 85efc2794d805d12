// Unit tests of the toolkit: the integer and line readers, the writer and the extended type.
#include <gtest/gtest.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "kit/checked.hpp"
#include "kit/extended.hpp"
#include "kit/failure.hpp"
#include "kit/input.hpp"
#include "kit/output.hpp"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#define fd_of _fileno
#define fd_close _close
#define fd_write _write
#define fd_read _read
inline int make_pipe(int fds[2]) { return _pipe(fds, 4096, _O_BINARY); }
// The C runtime's tmpfile() names its files by a count of its own, which test processes
// running side by side share: a name of this process's own, deleted when closed ("D").
inline std::FILE* scratch_file()
{
    static int count = 0;
    const std::string name = "kit_test_" + std::to_string(_getpid()) + "_" + std::to_string(count++) + ".tmp";
    return std::fopen(name.c_str(), "w+bD");
}
#else
inline std::FILE* scratch_file() { return std::tmpfile(); }
#include <unistd.h>
#define fd_of fileno
#define fd_close close
#define fd_write write
#define fd_read read
inline int make_pipe(int fds[2])
{
    return pipe(fds);
}
#endif

namespace {

using kit::IntRead;
using kit::LineEnd;
using kit::ReadStatus;

// Input for a reader: a temporary file, or a pipe fed in chunks of a given size by a
// second thread, so that every block boundary is crossed.
class Input {
public:
    explicit Input(const std::string& bytes, std::size_t chunk = 0)
    {
        if (chunk == 0) {
            file_ = scratch_file();
            std::fwrite(bytes.data(), 1, bytes.size(), file_);
            std::fflush(file_);
            std::rewind(file_);
            fd_ = fd_of(file_);
            return;
        }
        int fds[2];
        EXPECT_EQ(make_pipe(fds), 0);
        fd_ = fds[0];
        feeder_ = std::thread([bytes, chunk, w = fds[1]] {
            for (std::size_t at = 0; at < bytes.size(); at += chunk) {
                const std::size_t n = std::min(chunk, bytes.size() - at);
                if (fd_write(w, bytes.data() + at, static_cast<unsigned>(n)) != static_cast<long>(n))
                    break;
            }
            fd_close(w);
        });
    }
    ~Input()
    {
        if (feeder_.joinable())
            feeder_.join();
        if (file_ != nullptr)
            std::fclose(file_);
        else
            fd_close(fd_);
    }
    int fd() const { return fd_; }

private:
    std::FILE* file_ = nullptr;
    int fd_ = -1;
    std::thread feeder_;
};

// A writer with a block of its own, on a descriptor, stopping the program as "test".
class OwnWriter {
public:
    explicit OwnWriter(int fd) : writer_(failure_, fd, *block_) {}
    kit::Writer& writer() { return writer_; }

private:
    kit::FailureReporter failure_{"test"};
    std::unique_ptr<kit::OutputBlock> block_ = std::make_unique<kit::OutputBlock>();
    kit::Writer writer_;
};

// A reader with a block of its own.
class OwnReader : private std::unique_ptr<kit::InputBlock>, public kit::Reader {
public:
    OwnReader(kit::Writer& out, int fd)
        : std::unique_ptr<kit::InputBlock>(std::make_unique<kit::InputBlock>()), kit::Reader(out, fd, **this)
    {
    }
};

// A writer's output, captured in a temporary file.
class Output {
public:
    Output() : file_(scratch_file()), own_(fd_of(file_)), writer_(own_.writer()) {}
    ~Output() { std::fclose(file_); }
    kit::Writer& writer() { return writer_; }
    // What has reached the file, without flushing the writer.
    long size_so_far()
    {
        std::fseek(file_, 0, SEEK_END);
        return std::ftell(file_);
    }
    std::string text()
    {
        writer_.flush();
        std::rewind(file_);
        std::string s;
        char block[4096];
        for (std::size_t n; (n = std::fread(block, 1, sizeof block, file_)) > 0;)
            s.append(block, n);
        return s;
    }

private:
    std::FILE* file_;
    OwnWriter own_;
    kit::Writer& writer_;
};

// The rest of the input as the line reader sees it, each line end as '\n'.
std::string rest_of(kit::Reader& in)
{
    std::string rest;
    const auto take = [&](const unsigned char* bytes, std::size_t n) { rest.append(reinterpret_cast<const char*>(bytes), n); };
    while (in.each_run_of_line(take) == LineEnd::line_end)
        rest += '\n';
    return rest;
}

// The rest of the line summed as numfold sums it, each character c adding c - 48.
struct LineSum {
    std::int64_t sum = 0;
    LineEnd end = LineEnd::line_end;
};
LineSum digit_sum_of_line(kit::Reader& in)
{
    LineSum s;
    s.end = in.sum_over_line(s.sum, [](int c) { return c - 48; });
    return s;
}

std::string platform_lines(std::string s)
{
    if (!kit::os::crlf_line_ends)
        return s;
    std::string crlf;
    for (char c : s) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    return crlf;
}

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
    for (std::size_t chunk : {std::size_t{0}, std::size_t{1}}) {
        for (const IntCase& c : int_cases) {
            SCOPED_TRACE("input \"" + c.input + "\", chunk " + std::to_string(chunk));
            Input input(c.input, chunk);
            Output sink;
            OwnReader in(sink.writer(), input.fd());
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
    Output sink;
    OwnReader in(sink.writer(), input.fd());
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
    Output sink;
    OwnReader in(sink.writer(), input.fd());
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
        Output sink;
        OwnReader in(sink.writer(), input.fd());
        EXPECT_EQ(in.read_int().value, 5);
        EXPECT_FALSE(in.read_int().ok());
        EXPECT_EQ(kit::describe(in.failure()), c.message);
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
    for (std::size_t chunk : {std::size_t{0}, std::size_t{4093}}) {
        Input input(text, chunk);
        Output sink;
        OwnReader in(sink.writer(), input.fd());
        for (std::int32_t v : expected) {
            const IntRead read = in.read_int();
            ASSERT_TRUE(read.ok());
            ASSERT_EQ(read.value, v);
        }
        EXPECT_EQ(in.read_int().status, ReadStatus::end_of_input);
    }
}

TEST(ReadInt, MakesWhatWasWrittenVisibleBeforeItWaits)
{
    // To a pipe, as to a terminal, the prompt goes out before the read.
    int fds[2];
    ASSERT_EQ(make_pipe(fds), 0);
    Input input("7");
    OwnWriter out(fds[1]);
    OwnReader in(out.writer(), input.fd());
    out.writer().print("prompt:");
    EXPECT_EQ(in.read_int().value, 7);
    fd_close(fds[1]);  // what was not written by now never comes
    char shown[16] = {};
    EXPECT_EQ(fd_read(fds[0], shown, sizeof shown), 7);
    EXPECT_STREQ(shown, "prompt:");
    fd_close(fds[0]);
}

TEST(ReadInt, HoldsBackWhatWasWrittenToAFile)
{
    // Nobody reads a file while the program waits; its bytes could reach the input first.
    Input input("7");
    Output out;
    OwnReader in(out.writer(), input.fd());
    out.writer().print("prompt:");
    EXPECT_EQ(in.read_int().value, 7);
    EXPECT_EQ(out.size_so_far(), 0);
    EXPECT_EQ(out.text(), "prompt:");
}

TEST(ReadInt, ReportsAReadError)
{
    Output sink;
    OwnReader in(sink.writer(), -1);
    const IntRead read = in.read_int();
    EXPECT_EQ(read.status, ReadStatus::read_error);
    EXPECT_EQ(kit::describe(in.failure()).rfind("cteni standardniho vstupu selhalo: ", 0), 0u);
}

TEST(AddChecked, RefusesExactlyTheSumsThatLeave64Bits)
{
    // Against the bounds of the sum, at the edges and at random.
    std::vector<std::int64_t> values = {0, 1, -1, 2147483647, -2147483648LL, INT64_MAX, INT64_MIN, INT64_MAX - 1,
                                        INT64_MIN + 1, INT64_MAX - 2147483647, INT64_MIN + 2147483648LL};
    std::mt19937_64 random(7);
    for (int i = 0; i < 200; ++i)
        values.push_back(static_cast<std::int64_t>(random()));
    for (std::int64_t total : values) {
        for (std::int64_t v : values) {
            const bool fits = v > 0 ? total <= INT64_MAX - v : total >= INT64_MIN - v;
            const auto wrapped = static_cast<std::int64_t>(static_cast<std::uint64_t>(total) + static_cast<std::uint64_t>(v));
            std::int64_t sum = total;
            ASSERT_EQ(kit::add_checked(sum, v), fits) << total << " + " << v;
            ASSERT_EQ(sum, fits ? wrapped : total) << total << " + " << v;
        }
    }
}

TEST(Errors, UsualCausesInWordsAndAnyOtherByItsNumber)
{
    const struct {
        int error;
        const char* words;
    } cases[] = {
        {ENOSPC, "na zarizeni neni misto"},
        {EPIPE, "roura je uzavrena"},
        {EIO, "chyba vstupu nebo vystupu"},
        {EISDIR, "je to adresar"},
        {EBADF, "neplatny popisovac souboru"},
        {EACCES, "pristup odepren"},
        {EPERM, "pristup odepren"},
        {EFBIG, "soubor je prilis velky"},
#ifdef EDQUOT
        {EDQUOT, "prekrocena kvota"},
#endif
    };
    for (const auto& c : cases)
        EXPECT_EQ(kit::describe_errno(c.error), c.words) << c.error;
    EXPECT_EQ(kit::describe_errno(ENOENT), "chyba cislo " + std::to_string(ENOENT));
    EXPECT_EQ(kit::describe_errno(12345), "chyba cislo 12345");
}

#ifndef _WIN32  // the C runtime there takes a bad descriptor for a fault of the program
TEST(WriterDeathTest, ReportsAFailedClose)
{
    // A descriptor that is not open: the close, after a flush of nothing, is what fails.
    EXPECT_EXIT(OwnWriter(1000).writer().close(), ::testing::ExitedWithCode(1),
                "^test: zapis na standardni vystup selhal: neplatny popisovac souboru\n$");
}
#endif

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
    for (std::size_t chunk : {std::size_t{0}, std::size_t{1}, std::size_t{2}}) {
        for (const LineCase& c : line_cases) {
            SCOPED_TRACE("input \"" + c.input + "\", chunk " + std::to_string(chunk));
            {
                Input input(c.input, chunk);
                Output sink;
                OwnReader in(sink.writer(), input.fd());
                std::vector<int> seen;
                const kit::LineEnd end = in.each_run_of_line([&](const unsigned char* bytes, std::size_t n) {
                    for (std::size_t i = 0; i < n; ++i)
                        seen.push_back(bytes[i] < 128 ? bytes[i] : bytes[i] - 256);
                });
                EXPECT_EQ(end, c.end);
                EXPECT_EQ(seen, c.chars);
            }
            Input input(c.input, chunk);
            Output sink;
            OwnReader in(sink.writer(), input.fd());
            const LineSum total = digit_sum_of_line(in);
            std::int64_t sum = 0;
            for (int v : c.chars)
                sum += v - 48;
            EXPECT_EQ(total.sum, sum);
            EXPECT_EQ(total.end, c.end);
        }
    }
}

TEST(LineReading, LeavesTheNextLineUnread)
{
    Input input("12\n34\r\n5");
    Output sink;
    OwnReader in(sink.writer(), input.fd());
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
    Output sink;
    OwnReader in(sink.writer(), input.fd());
    const LineSum total = digit_sum_of_line(in);
    EXPECT_EQ(total.sum, sum);
    EXPECT_EQ(total.end, LineEnd::line_end);
}

TEST(LineReading, ReportsAReadError)
{
    Output sink;
    OwnReader in(sink.writer(), -1);
    EXPECT_EQ(digit_sum_of_line(in).end, LineEnd::read_error);
    EXPECT_EQ(in.failure().status, ReadStatus::read_error);
}

TEST(Fixed, RoundsTheExactBinaryValueWithTiesToEven)
{
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {0.125, 2, "0.12"},
        {0.375, 2, "0.38"},
        {0.625, 2, "0.62"},
        {2.675, 2, "2.67"},  // just below the tie in binary
        {1.005, 2, "1.00"},
        {0.0078125, 6, "0.007812"},
        {0.0234375, 6, "0.023438"},
        {-0.0, 2, "-0.00"},
        {-0.004, 2, "-0.00"},
        {-0.005, 2, "-0.01"},  // just beyond the tie in binary
        {-1e-300, 6, "-0.000000"},
        {0.0, 6, "0.000000"},
        {-2.5, 2, "-2.50"},
        {0.1f, 2, "0.10"},
        {37.5f, 2, "37.50"},
        {1e20, 2, "100000000000000000000.00"},
        {3.4028234663852886e38, 2, "340282346638528859811704183484516925440.00"},
        {-2147483648.0, 6, "-2147483648.000000"},
    };
    for (const auto& c : cases) {
        Output out;
        out.writer().fixed(c.value, c.decimals);
        EXPECT_EQ(out.text(), c.text) << c.value;
    }
}

TEST(Print, FillsTheConversionsInOrder)
{
    Output out;
    out.writer().print("Min: %d\nMax: %d\nPrumer:%f\n", std::int32_t{-7}, INT64_MAX, -0.5);
    out.writer().print("T=%.2f s, %d%%", 0.1f, std::int64_t{INT64_MIN});
    EXPECT_EQ(out.text(), platform_lines("Min: -7\nMax: 9223372036854775807\nPrumer:-0.500000\n"
                                         "T=0.10 s, -9223372036854775808%"));
}

TEST(Print, KeepsOutputLongerThanTheBuffer)
{
    Output out;
    std::string expected;
    for (int i = 0; i < 20000; ++i) {
        out.writer().print("%d %.2f\n", std::int32_t{i}, i / 8.0);
        char line[64];
        std::snprintf(line, sizeof line, "%d %.2f\n", i, i / 8.0);  // glibc rounds exactly too
        expected += line;
    }
    EXPECT_EQ(out.text(), platform_lines(expected));
}

// The format known when the program is built, against the same format read at run time and
// against the standard library's conversions, over more rows than the output block holds.
TEST(Print, LaysOutAFormatKnownWhenBuiltAsTheRunTimeOne)
{
    static constexpr kit::FormatLiteral row = "T=%.2f s, Vyska=%.2f m, %d%% %.3f %f.\n";
    Output built, at_run_time;
    std::string expected;
    std::mt19937 rng(7);
    for (int i = 0; i < 20000; ++i) {
        const auto bits = static_cast<std::uint32_t>(rng());
        float f;
        std::memcpy(&f, &bits, sizeof f);
        if (!std::isfinite(f) || i % 3 == 0)
            f = static_cast<float>(static_cast<std::int32_t>(bits)) / 64;  // ties and small values
        const float g = i % 5 == 0 ? -f : f / 8;
        const auto n = static_cast<std::int32_t>(rng());
        const double x = f / 3.0;
        built.writer().print<row>(f, g, n, x, g);
        at_run_time.writer().print(row.text, f, g, n, x, g);
        const auto fixed = [](double v, int decimals) {
            char text[400];
            return std::string(text, std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, decimals).ptr);
        };
        expected += "T=" + fixed(f, 2) + " s, Vyska=" + fixed(g, 2) + " m, " + std::to_string(n) + "% " + fixed(x, 3) +
                    " " + fixed(g, 6) + ".\n";
    }
    const std::string text = built.text();
    EXPECT_GT(text.size(), std::size_t{1} << 17);
    EXPECT_EQ(text, at_run_time.text());
    EXPECT_EQ(text, platform_lines(expected));
}

TEST(Extended, KeepsSixtyFourSignificantBits)
{
    using kit::Extended;
    // 1 + 2^-60 exists with 64 bits, not with 53.
    EXPECT_EQ((Extended(1.0) + 0x1p-60 + -1.0).to_double(), 0x1p-60);
    // Ties at the 64th bit go to the even significand.
    EXPECT_EQ((Extended(1.0) + 0x1p-64 + -1.0).to_double(), 0.0);
    EXPECT_EQ((Extended(1.0) + 0x3p-64 + -1.0).to_double(), 0x1p-62);
    // The integers of 64 bits are exact.
    EXPECT_EQ((Extended(std::int64_t{(1LL << 62) + 1}) + -0x1p62).to_double(), 1.0);
    EXPECT_EQ(Extended(INT32_MIN).to_double(), -2147483648.0);
}

TEST(Extended, RoundsOnceToFloatAndToDouble)
{
    using kit::Extended;
    // Straight from 64 bits: 1 + 2^-24 + 2^-60 is above the float midpoint. Through double
    // it would land on the midpoint and go down to 1.
    EXPECT_EQ((Extended(1.0) + 0x1p-24 + 0x1p-60).to_float(), 1.0f + 0x1p-23f);
    // An average just past a double midpoint: the quotient with 64 bits rounds onto the
    // midpoint and then to the even double, a division in double rounds the other way.
    const std::int64_t sum = 78606600021494, count = 131011;
    EXPECT_EQ((Extended(sum) / Extended(count)).to_double(), 600000000.1640625);
    volatile double dsum = static_cast<double>(sum), dcount = static_cast<double>(count);
    EXPECT_NE(dsum / dcount, 600000000.1640625);
}

TEST(Extended, GivesZerosTheSignsOfIeeeArithmetic)
{
    using kit::Extended;
    EXPECT_TRUE(std::signbit((Extended(-0.5) * std::int32_t{0}).to_float()));
    EXPECT_TRUE(std::signbit((Extended(-0.0) + -0.0).to_double()));
    EXPECT_FALSE(std::signbit((Extended(-0.0) + 0.0).to_double()));
    EXPECT_FALSE(std::signbit((Extended(1.5) + -1.5).to_double()));
    EXPECT_TRUE(std::signbit((Extended(-0.0) * 0.1f).to_float()));
    EXPECT_TRUE(std::signbit((Extended(std::int32_t{0}) / -3.0).to_double()));
}

}  // namespace
