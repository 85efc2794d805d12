// Fixed-point decimal text of a double, correctly rounded from its exact binary value with
// ties to even, with the sign of the value (-0.00 for a negative zero or a negative value
// that rounds to zero), as "%.Nf" prints it; in 64-bit integer arithmetic, the exact
// intermediate values in two words (U128).
#pragma once

#include <cstddef>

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

// "%.2f" of a float widened to double, at out, which has room for max_fixed_2_float_chars;
// returns the end of the text. The quick way of lobtab's rows, in one 64-bit word, for every
// float below 2^57 (whose hundredfold fits); to_fixed() above.
char* to_fixed_2(char* out, float v);

}  // namespace kit
