// Fixed-point decimal text of a double, correctly rounded from its exact binary value with
// ties to even, with the sign of the value (-0.00 for a negative zero or a negative value
// that rounds to zero), as "%.Nf" prints it; in 64-bit integer arithmetic, the exact
// intermediate values in two words (U128). Our own rather than the library's: the same
// digits on every platform, and lobtab's two decimals of a float several times quicker
// (to_fixed_2, here so that a row's printer takes it in); tests/fixed_test.cpp checks both
// against the library, on every float with FIXED_ALL_FLOATS set.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "bits.hpp"
#include "digits.hpp"
#include "wide.hpp"

namespace kit {

// The range of to_fixed(): every value below 2^max_fixed_magnitude_log2 in magnitude, so
// every float (the largest is below 2^128) and every double that the programs print
// (posloupnost's average lies in the 32-bit range), with up to max_fixed_decimals decimals.
// Infinities and NaNs print as "inf" and "nan" with their sign. A larger double is beyond
// the printer: a build with assertions stops at it, and a Release build prints a wrong value.
inline constexpr int max_fixed_magnitude_log2 = 128;
inline constexpr int max_fixed_decimals = 16;

// Room that to_fixed() may need: 39 integer digits (2^128 is below 10^39), a sign, a point
// and 16 decimals.
inline constexpr std::size_t max_fixed_chars = 1 + 39 + 1 + max_fixed_decimals;

// Room that to_fixed_2() may need: 39 integer digits (the largest float is below 10^39), a
// sign, a point and two decimals.
inline constexpr std::size_t max_fixed_2_float_chars = 43;

// Writes v with `decimals` decimals (0 to max_fixed_decimals) at out, which has room for
// max_fixed_chars, and returns the end of the text.
char* to_fixed(char* out, double v, int decimals);

// "%.2f" of a float widened to double, at out, which has room for max_fixed_2_float_chars
// (all of which it may write); returns the end of the text. Every float below 2^52 / 100 the
// quick way, the rest by to_fixed().
inline char* to_fixed_2(char* out, float v)
{
    // |v| 100 is exact in double (a float's 24 significant bits and the 7 of 100 make at most
    // 31), and rint rounds it to a whole number n with ties to even, in the rounding to
    // nearest that the programs run in. Below 2^52, n has at most 16 digits.
    const double hundredfold = std::fabs(static_cast<double>(v)) * 100;
    if (!(hundredfold < 0x1p52))  // or not finite
        return to_fixed(out, v, 2);
#ifdef KIT_WIDE_SSE2
    // The processor's conversion rounds as rint does, in one instruction where rint takes a
    // sum and a difference and the branches around them.
    const auto n = static_cast<std::uint64_t>(_mm_cvtsd_si64(_mm_set_sd(hundredfold)));
#else
    const auto n = static_cast<std::uint64_t>(static_cast<std::int64_t>(std::rint(hundredfold)));
#endif
    *out = '-';
    out += std::signbit(v) ? 1 : 0;
    // n's digits without its leading zeros, but at least three (0.0x), the count from n's
    // size, so that the next text's place does not wait for the digits ...
    const int count = decimal_digit_count(std::max<std::uint64_t>(n, 100));
    const wide::SixteenDigits digits = wide::sixteen_digits(static_cast<std::uint32_t>(n / 100000000), static_cast<std::uint32_t>(n % 100000000));
    if (count <= 8) {
        swar::store_eight(out, digits.second >> 8 * (8 - count));
    } else {
        swar::store_eight(out, digits.first >> 8 * (16 - count));
        swar::store_eight(out + count - 8, digits.second);
    }
    // ... then the point over the first decimal, and the two decimals after it.
    char* const point = out + count - 2;
    swar::store_eight(point, (digits.second >> 48) << 8 | '.');
    return point + 3;
}

}  // namespace kit
