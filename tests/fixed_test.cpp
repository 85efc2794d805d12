// The fixed-point formatters: hand-picked values whose rounding is known, and the quick ways
// against the standard library's exact conversion, every float in a wide range and random
// doubles beyond it.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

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
// two decimals by both quick ways, and every 61st of them with each other count of decimals.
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
        for (int decimals = 1; decimals <= 6; ++decimals) {
            if (decimals != 2 && bits % 61 != 0)
                continue;
            char text[kit::max_fixed_chars];
            const char* end = kit::to_fixed_quick(text, v, decimals);
            // Quick for every float whose scaled value fits in 63 bits.
            const bool must_be_quick = kit::rounded(std::fabs(v) * std::pow(10.0, decimals)) < 0x1p63;
            if (end == nullptr && !must_be_quick)
                end = kit::to_fixed(text, v, decimals);
            if (end == nullptr || text_of(text, end) != library(v, decimals)) {
                ++wrong;
                ADD_FAILURE() << "float bits " << bits << ", " << decimals << " decimals: "
                              << (end == nullptr ? "not handled" : text_of(text, end)) << ", want " << library(v, decimals);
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
        {-2147483648.0, 6, "-2147483648.000000"},
    };
    // The writer's "%.Nf" (to_fixed), its quick way where that takes the value, and for a
    // float's two decimals the integer way of lobtab's rows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        char text[kit::max_fixed_chars];
        EXPECT_EQ(text_of(text, kit::to_fixed(text, c.value, c.decimals)), c.text);
        if (const char* quick = kit::to_fixed_quick(text, c.value, c.decimals)) {
            EXPECT_EQ(text_of(text, quick), c.text);
        }
        if (const float single = kit::rounded(static_cast<float>(c.value)); c.decimals == 2 && single == c.value) {
            EXPECT_EQ(text_of(text, kit::to_fixed_2(text, single)), c.text);
        }
    }
}

TEST(QuickFixed, MatchesTheLibraryForEveryFloatInAWideRange)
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

TEST(QuickFixed, TwoDecimalsOfAFloatAtTheEdgesOfTheIntegerWay)
{
    const float edges[] = {
        0x1p57f,                        // the first float that the library writes
        std::nextafter(0x1p57f, 0.0f),  // the last one in 64-bit integers
        -std::nextafter(0x1p57f, 0.0f),
        std::numeric_limits<float>::max(),
        -std::numeric_limits<float>::max(),
        std::numeric_limits<float>::denorm_min(),
        -std::numeric_limits<float>::denorm_min(),
        std::numeric_limits<float>::min(),
        std::nextafter(0x1p-8f, 0.0f),  // the last float whose hundredfold is known to round to 0
        0x1p-8f,
        -0x1p-8f,
        0.005f,
        -0.005f,
        0.015f,
        0.125f,
        0.375f,
        -0.625f,
        99.995f,
        999.995f,
        0x1p23f - 0.5f,
        0.0f,
        -0.0f,
        1e7f,
        16777215.0f,
        1e16f,
        1e17f,
    };
    for (const float v : edges) {
        char text[kit::max_fixed_2_float_chars];
        EXPECT_EQ(text_of(text, kit::to_fixed_2(text, v)), library(v, 2)) << v;
    }
}

TEST(QuickFixed, MatchesTheLibraryForRandomDoubles)
{
    std::mt19937_64 rng(4);
    long handled = 0, wrong = 0;
    for (int i = 0; i < 2000000 && wrong < 10; ++i) {
        std::uint64_t bits = rng();
        if (i % 2 == 0)  // most of them in the range of everyday values
            bits = (bits & 0x800fffffffffffffu) | static_cast<std::uint64_t>(1023 - 30 + static_cast<int>(rng() % 70)) << 52;
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v))
            continue;
        const int decimals = 1 + static_cast<int>(rng() % 6);
        char text[kit::max_fixed_chars];
        const char* quick = kit::to_fixed_quick(text, v, decimals);
        if (quick != nullptr) {
            ++handled;
            if (text_of(text, quick) != library(v, decimals)) {
                ++wrong;
                ADD_FAILURE() << "double bits " << bits << ", " << decimals << " decimals: " << text_of(text, quick);
            }
        }
        EXPECT_EQ(text_of(text, kit::to_fixed(text, v, decimals)), library(v, decimals));
    }
    EXPECT_GT(handled, 300000);  // the quick way is the usual one, not a rare one
}

}  // namespace
