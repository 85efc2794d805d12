// The extended type: a 64-bit significand, one rounding to float and to double, and the signs
// of zeros as IEEE arithmetic gives them.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "kit/extended.hpp"

namespace {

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
    // On a 32-bit x87 a double division is that same quotient with 64 bits rounded to double,
    // so the contrast holds only where double arithmetic is IEEE double's (the end-to-end
    // tests check it against Python's).
    volatile double dsum = static_cast<double>(sum), dcount = static_cast<double>(count);
    if (FLT_EVAL_METHOD == 0) {
        EXPECT_NE(dsum / dcount, 600000000.1640625);
    }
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
