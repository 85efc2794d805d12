// The checked double paths of the expression nodes (expression.hpp): the float of a short
// Extended expression of lobtab's rows (every operation rounded to a 64-bit significand, then
// the result to float) from the expression in double arithmetic, where a bound on how far
// that can be from the 64-bit result shows that both round to the same float; and nothing
// where it cannot (rare: rows near the ground, where the height's two terms nearly cancel),
// for the format itself to decide.
//
// Why one float rounding decides it: the double d and the 64-bit result X differ by less
// than k units in d's last place (ulps). Float midpoints, where rounding to float changes,
// lie on the double grid; if the one nearest to d is k ulps away or more, no midpoint lies
// between d and X or on X, so both round to the same float. A normal float's double has 29
// bits below the float's last; the midpoint of its float interval is where they read 2^28.
// The other midpoints are at least 2^27 ulps away (half an interval, halved again just below
// a power of two), so any k up to 2^27 can be judged from d's own bits.
#pragma once

#include <bit>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>

namespace kit {

// Where double arithmetic rounds every result to double (not on a 32-bit x87).
#if FLT_EVAL_METHOD == 0
#define KIT_QUICK_FLOAT_OF 1
#endif

#ifdef KIT_QUICK_FLOAT_OF
namespace quick {

// Whether every value that differs from d by less than k ulps of d rounds to the same float
// as d: d lies within the range of normal floats, and the midpoint nearest to it is at least
// k ulps away (see above); for k from 1 to 2^27.
inline bool same_float_within(double d, std::uint64_t k)
{
    assert(k >= 1 && k <= std::uint64_t{1} << 27);
    const auto bits = std::bit_cast<std::uint64_t>(d);
    const int field = static_cast<int>((bits >> 52) & 0x7ff);  // 1023 + the exponent
    if (field < 1023 - 126 || field > 1023 + 127)
        return false;  // zero, a float subnormal or beyond the floats
    const std::uint64_t below_float = bits & ((std::uint64_t{1} << 29) - 1), midpoint = std::uint64_t{1} << 28;
    const std::uint64_t distance = below_float > midpoint ? below_float - midpoint : midpoint - below_float;
    return distance >= k;
}

// The exponent field of a double: 1023 + floor(log2 |v|) for a normal v.
inline int exponent_field(double v) { return static_cast<int>((std::bit_cast<std::uint64_t>(v) >> 52) & 0x7ff); }

// (Extended(a) + b).to_float(), or nothing. d = a + b in double is the exact sum S rounded, so
// |d - S| <= 1/2 ulp, and S's 64-bit rounding X is within 2^-64 |S| < 2^-11 ulps of S: d is
// less than one ulp from X.
inline std::optional<float> float_of_sum(float a, double b)
{
    const double d = static_cast<double>(a) + b;
    if (same_float_within(d, 1)) [[likely]]
        return static_cast<float>(d);
    return std::nullopt;
}

// (Extended(a) * b).to_float(): the product of two floats has at most 48 significant bits,
// and so is exact in double, and as a 64-bit result.
inline float float_of_product(float a, float b) { return static_cast<float>(static_cast<double>(a) * b); }

// (Extended(b) * t + Extended(t) * c * t).to_float(), or nothing; nothing also for a c that is
// neither 0 nor of a magnitude from 2^-600 to 2^600, for which a double here could leave the
// normal range.
//
// With u = 2^-53 and v = 2^-64, and Y = b t + c t t exactly: b t is exact in double and in
// 64 bits; ctt = (t c) t in double is c t t (1 + a) with |a| <= 2u + u^2, and the 64-bit
// (t c) t is c t t (1 + a') with |a'| <= 2v + v^2; d = (b t + ctt)(1 + e) and the 64-bit
// result X = (b t + 64-bit (t c) t)(1 + e') with |e| <= u, |e'| <= v. Then
//     |d - X| <= |d| (u + v) / (1 - u) + |ctt| (1 + v) (2u + 2v + u^2 + v^2) / (1 - u)^2
//             <  2^-52 |d| + 2^-51 |ctt|,
// and in ulps of d, 2^E <= |d| < 2^(E + 1) and |ctt| < 2^(F + 1) for the exponents E and F
// of d and ctt: fewer than 2 + 2^(F - E + 2). Cancellation (b t near -c t t, the height near
// the ground) makes F - E large; from 25 on the bound is beyond what d's bits can judge.
inline std::optional<float> float_of_quadratic(float b, float t, double c)
{
    if (c != 0 && !(std::fabs(c) >= 0x1p-600 && std::fabs(c) <= 0x1p600))
        return std::nullopt;
    const double bt = static_cast<double>(b) * t;
    const double ctt = static_cast<double>(t) * c * t;
    const double d = bt + ctt;
    const int shift = exponent_field(ctt) - exponent_field(d) + 2;
    if (shift <= 24 && same_float_within(d, 2 + (std::uint64_t{1} << (shift > 0 ? shift : 0)))) [[likely]]
        return static_cast<float>(d);
    return std::nullopt;
}

}  // namespace quick
#endif

}  // namespace kit
