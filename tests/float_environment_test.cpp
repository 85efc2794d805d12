// What the arithmetic takes from the build and the processor: every operation rounds on its
// own, never fused with the next into one multiply-add, and where the extended arithmetic is
// the x87's, the x87 rounds to a 64-bit significand and to nearest.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ios>

#include "kit/extended.hpp"

namespace {

// x = 1 + 2^-k and y = 1 - 2^-k multiply to 1 - 2^-2k exactly. Where 2k is more than one
// past the format's significand, that product rounds to 1 and x y - 1 is 0; fused into one
// multiply-add, the same expression gives -2^-2k. The operands come through volatile, so
// that the compiler cannot work the result out when it builds.
template <class T>
T product_less_one(int k)
{
    volatile T one = 1, step = std::ldexp(T{1}, -k);
    const T x = one + step, y = one - step;
    // Each result rounded to T, as the x87 does not round what stays in its registers.
    return kit::rounded(kit::rounded(x * y) - one);
}

TEST(FloatEnvironment, ProductsAndSumsRoundOnTheirOwn)
{
    EXPECT_EQ(product_less_one<float>(13), 0.0f);  // 1 - 2^-26 rounds to 1 with 24 bits
    EXPECT_EQ(product_less_one<double>(30), 0.0);  // 1 - 2^-60 rounds to 1 with 53 bits

    // The same with a 64-bit significand: 1 - 2^-80 rounds to 1.
    volatile double x = 1 + 0x1p-40, y = 1 - 0x1p-40, minus_one = -1;
    const auto product = kit::Extended(x) * y;  // an expression node where double rounds to double
    EXPECT_EQ((product + minus_one).to_double(), 0.0);
}

#if defined(KIT_HARDWARE_EXTENDED) && (defined(__x86_64__) || defined(__i386__))
// The x87 control word: precision control in bits 8 and 9 (3 for a 64-bit significand, 2 for
// 53 bits, 0 for 24), rounding control in bits 10 and 11 (0 for to nearest, ties to even).
TEST(FloatEnvironment, X87PrecisionControlIsExtended)
{
    std::uint16_t control;
    asm volatile("fnstcw %0"
                 : "=m"(control));
    EXPECT_EQ(control >> 8 & 3, 3) << "x87 control word 0x" << std::hex << control;
    EXPECT_EQ(control >> 10 & 3, 0) << "x87 control word 0x" << std::hex << control;
}
#endif

}  // namespace
