// The writer: the conversions of a format read at run time and of one known when the program
// is built, against the standard library's, output longer than a block, and a failed close.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "kit/extended.hpp"
#include "kit/output.hpp"
#include "kit/system.hpp"
#include "test_io.hpp"

namespace {

using test_io::Output;
using test_io::OwnWriter;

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

#ifndef _WIN32  // the C runtime there takes a bad descriptor for a fault of the program
TEST(WriterDeathTest, ReportsAFailedClose)
{
#if GTEST_HAS_DEATH_TEST
    // A descriptor that is not open: the close, after a flush of nothing, is what fails.
    EXPECT_EXIT(OwnWriter(1000).writer().close(), ::testing::ExitedWithCode(1),
                "^test: zapis na standardni vystup selhal: neplatny popisovac souboru\n$");
#else
    GTEST_SKIP() << "no death tests: WASI has no fork()";
#endif
}
#endif

TEST(Writer, ShowsWhatWasWrittenBeforeAWaitExceptInAFile)
{
#ifndef __wasi__  // WASI has no pipe()
    // To a pipe, as to a terminal, the prompt goes out before the program waits for input.
    int fds[2];
    ASSERT_EQ(test_io::make_pipe(fds), 0);
    OwnWriter out(fds[1]);
    out.writer().print("prompt:");
    out.writer().before_read();
    test_io::fd_close(fds[1]);  // what was not written by now never comes
    char shown[16] = {};
    EXPECT_EQ(test_io::fd_read(fds[0], shown, sizeof shown), 7);
    EXPECT_STREQ(shown, "prompt:");
    test_io::fd_close(fds[0]);
#endif
    // Nobody reads a file while the program waits; its bytes could reach the input first.
    Output file;
    file.writer().print("prompt:");
    file.writer().before_read();
    EXPECT_EQ(file.size_so_far(), 0);
    EXPECT_EQ(file.text(), "prompt:");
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
            f = kit::rounded(kit::rounded(static_cast<float>(static_cast<std::int32_t>(bits))) / 64);  // ties and small values
        const float g = i % 5 == 0 ? -f : kit::rounded(f / 8);
        const auto n = static_cast<std::int32_t>(rng());
        const double x = kit::rounded(f / 3.0);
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

}  // namespace
