// Fixed-point decimal text of a double, correctly rounded from its exact binary value with
// ties to even, with the sign of the value (-0.00 for a negative zero or a negative value
// that rounds to zero), as "%.Nf" prints it.
#pragma once

#include <cstddef>

namespace kit {

// Room that to_fixed() may need: 309 integer digits, a sign, a point and 16 decimals.
inline constexpr std::size_t max_fixed_chars = 330;

// Room that to_fixed_2() may need: 39 integer digits (the largest float is below 10^39), a
// sign, a point and two decimals.
inline constexpr std::size_t max_fixed_2_float_chars = 43;

// Writes v with `decimals` decimals (0 to 16) at out, which has room for max_fixed_chars,
// and returns the end of the text.
char* to_fixed(char* out, double v, int decimals);

// The quick way of to_fixed(), in 64-bit integer arithmetic, for one to six decimals and the
// values whose significand times 10^decimals fits in 64 bits: among them every float whose
// value times 10^decimals does. nullptr for the rest.
char* to_fixed_quick(char* out, double v, int decimals);

// "%.2f" of a float widened to double, at out, which has room for max_fixed_2_float_chars;
// returns the end of the text. In 64-bit integer arithmetic for every float below 2^57, the
// standard library's exact conversion above.
char* to_fixed_2(char* out, float v);

}  // namespace kit
