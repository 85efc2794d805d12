// The fixed-point formatters: hand-picked values whose rounding is known, and both against
// the standard library's exact conversion: every float in a wide range (every float of all
// with FIXED_ALL_FLOATS set), random doubles across the printer's range, and averages of
// 32-bit numbers as posloupnost makes them.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "kit/extended.hpp"
#include "kit/fixed.hpp"

namespace {

std::string text_of(const char* begin, const char* end) { return std::string(begin, static_cast<std::size_t>(end - begin)); }

std::string library(double v, int decimals)
{
    char text[kit::max_fixed_chars];
    return text_of(text, std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, decimals).ptr);
}

#ifdef KIT_TEST_SAMPLE_STRIDE
constexpr std::uint32_t sample_stride = KIT_TEST_SAMPLE_STRIDE;  // under an emulator
#else
constexpr std::uint32_t sample_stride = 1;
#endif

float float_of(std::uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Every `step`th float from `from` (inclusive) to `to` (exclusive), given by their bits, with
// two decimals by both printers, and every 61st of them with each other count of decimals.
void check_floats(std::uint32_t from, std::uint32_t to, std::uint32_t step = 1)
{
    long wrong = 0;
    for (std::uint32_t bits = from; bits < to && wrong < 10; bits += step) {
        const double v = float_of(bits);
        char text_2[kit::max_fixed_2_float_chars];
        const std::string float_2 = text_of(text_2, kit::to_fixed_2(text_2, float_of(bits)));
        if (float_2 != library(v, 2)) {
            ++wrong;
            ADD_FAILURE() << "float bits " << bits << ", to_fixed_2: " << float_2 << ", want " << library(v, 2);
        }
        for (int decimals = 0; decimals <= kit::max_fixed_decimals; ++decimals) {
            if (decimals != 2 && bits % 61 != 0)
                continue;
            char text[kit::max_fixed_chars];
            const std::string fixed = text_of(text, kit::to_fixed(text, v, decimals));
            if (fixed != library(v, decimals)) {
                ++wrong;
                ADD_FAILURE() << "float bits " << bits << ", " << decimals << " decimals: " << fixed << ", want "
                              << library(v, decimals);
            }
        }
    }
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
        {0x1p128 - 0x1p75, 1, "340282366920938425684442744474606501888.0"},  // the largest in range
        {0x1p64, 0, "18446744073709551616"},                                 // past one word
        {0x1p64 - 0x1p11, 0, "18446744073709549568"},
        {1e19, 3, "10000000000000000000.000"},
        {0x1p73 * 1953125, 0, "18446744073709551616000000000"},  // 2^64 10^9: nine zeros below
        {-2147483648.0, 6, "-2147483648.000000"},
        {2.0 / 3.0, 6, "0.666667"},
        {-2147483647.5, 0, "-2147483648"},  // ties to even without decimals
        {0.5, 0, "0"},
        {1.5, 0, "2"},
        {0.9999999, 6, "1.000000"},  // a carry into the whole part
        {0x1.fffffffffffffp-1, 16, "0.9999999999999999"},
        {4.9406564584124654e-324, 16, "0.0000000000000000"},
        {-std::numeric_limits<double>::infinity(), 2, "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), 2, "nan"},
    };
    // The writer's "%.Nf" (to_fixed), and for a float's two decimals the integer way of
    // lobtab's rows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        char text[kit::max_fixed_chars];
        EXPECT_EQ(text_of(text, kit::to_fixed(text, c.value, c.decimals)), c.text);
        EXPECT_EQ(library(c.value, c.decimals), c.text);  // the cases themselves
        if (const float single = kit::rounded(static_cast<float>(c.value)); c.decimals == 2 && single == c.value) {
            EXPECT_EQ(text_of(text, kit::to_fixed_2(text, single)), c.text);
        }
    }
}

TEST(Fixed, MatchesTheLibraryForEveryFloatInAWideRange)
{
    if (std::getenv("FIXED_ALL_FLOATS") != nullptr) {
        check_floats(0, 0x7f800000);
        check_floats(0x80000000, 0xff800000);
        return;
    }
    const auto bits_of = [](float f) {
        std::uint32_t b;
        std::memcpy(&b, &f, sizeof b);
        return b;
    };
    check_floats(bits_of(0x1p-3f), bits_of(0x1p6f), sample_stride);
    check_floats(bits_of(0x1p-12f), bits_of(0x1p40f), 13 * sample_stride);
    check_floats(0, 3000000, sample_stride);
    check_floats(bits_of(0x1p-12f) - 3000000, bits_of(0x1p-12f), sample_stride);
    check_floats(bits_of(-0.0f), bits_of(-0.0f) + 3000000, sample_stride);
    check_floats(bits_of(-0x1p-7f), bits_of(-0x1p-7f) + 3000000, sample_stride);
}

TEST(Fixed, TwoDecimalsOfAFloatAtTheEdgesOfTheQuickWay)
{
    std::vector<float> edges = {
        std::numeric_limits<float>::max(),
        -std::numeric_limits<float>::max(),
        std::numeric_limits<float>::denorm_min(),
        -std::numeric_limits<float>::denorm_min(),
        std::numeric_limits<float>::min(),
        std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN(),
        0.005f,
        -0.005f,
        0.015f,
        0.125f,
        0.375f,
        -0.625f,
        0x1p23f - 0.5f,
        0.0f,
        -0.0f,
        16777215.0f,
    };
    // Each side of the last float that the quick way takes (its hundredfold below 2^52), and
    // of every place where the text gains a digit: the floats nearest 10^k - 0.005 (where
    // rounding carries into a new digit), and nearest 10^k.
    const auto around = [&](float f) {
        float g = f;
        for (int i = 0; i < 4; ++i)
            g = std::nextafter(g, 0.0f);
        for (int i = 0; i < 9; ++i, g = std::nextafter(g, std::numeric_limits<float>::infinity())) {
            edges.push_back(g);
            edges.push_back(-g);
        }
    };
    around(static_cast<float>(0x1p52 / 100));
    for (double power = 0.01; power < 1e15; power *= 10) {
        around(static_cast<float>(power - 0.005));
        around(static_cast<float>(power));
    }
    for (const float v : edges) {
        char text[kit::max_fixed_2_float_chars];
        EXPECT_EQ(text_of(text, kit::to_fixed_2(text, v)), library(v, 2)) << v;
    }
}

// Doubles of every exponent in the printer's range, most of them everyday ones, with every
// count of decimals; and averages of 32-bit numbers, the quotient of a sum and a count rounded
// to double, as posloupnost prints them.
TEST(Fixed, MatchesTheLibraryForRandomDoublesAndAverages)
{
    std::mt19937_64 rng(4);
    long wrong = 0;
    const auto check = [&](double v, int decimals) {
        char text[kit::max_fixed_chars];
        const std::string fixed = text_of(text, kit::to_fixed(text, v, decimals));
        if (fixed != library(v, decimals) && ++wrong <= 10)
            ADD_FAILURE() << "double " << std::hexfloat << v << ", " << decimals << " decimals: " << fixed
                          << ", want " << library(v, decimals);
    };
    for (int i = 0; i < 2000000 / static_cast<int>(sample_stride) && wrong < 10; ++i) {
        const int top = i % 2 == 0 ? 1023 - 30 + static_cast<int>(rng() % 70) : static_cast<int>(rng() % (1023 + 128));
        const std::uint64_t bits = (rng() & 0x800fffffffffffffu) | static_cast<std::uint64_t>(top) << 52;
        double v;
        std::memcpy(&v, &bits, sizeof v);
        check(v, static_cast<int>(rng() % (kit::max_fixed_decimals + 1)));

        const auto sum = static_cast<std::int64_t>(rng() % (std::uint64_t{1} << 40)) - (std::int64_t{1} << 39);
        const auto count = static_cast<std::int64_t>(1 + rng() % (i % 3 == 0 ? 1000 : std::uint64_t{1} << 40));
        const double average = (kit::Extended(sum) / kit::Extended(count)).to_double();
        if (std::fabs(average) <= 0x1p31)
            check(average, 6);
    }
}

}  // namespace
