// Sine and cosine of a float, correctly rounded, in integer arithmetic alone.
//
// The method, for x = m * 2^e (m a whole number below 2^24):
//  1. Range reduction: y = x * 2/pi modulo 4, from m times a window of the bits of 2/pi in
//     32-bit words. The bits of 2/pi that would only add multiples of 4 are skipped, so the
//     window is short at every exponent, and the product of m (24 bits) with the window is
//     exact. Then x = k * pi/2 + r with k the whole number nearest to y and |r| <= pi/4.
//  2. r = M * 2^-z with M < 2 in fixed point: sin r = r * S(r^2) and cos r = C(r^2), with
//     S(u) = 1 - u/3! + u^2/5! - ... and C(u) = 1 - u/2! + u^2/4! - ... by Horner's rule in
//     fixed point, as far as the terms matter. Keeping the power of two apart holds the
//     relative precision for the tiny r near a multiple of pi/2 and for the tiny floats.
//  3. One rounding of the fixed-point result to double, to nearest with ties to even.
//
// Why the precision is enough (the static_asserts below fail where the code stops matching
// a figure here, and the exhaustive check where a measured one stops being true):
//  - The fixed point carries 160 bits after the point. S takes 18 steps of Horner's rule and
//    C 19 (the terms up to 1/37! and 1/38!), each a truncated product (off by less than
//    2^-160) and a coefficient 1/n! (off by less than 2^-159); u < 0.62 damps the earlier
//    errors, so that they add up to less than 2^-157 however many steps there are, and the
//    terms left out are below 2^-165, so S and C, both above 0.7, are off by less than
//    2^-155. With pi/2 and M off by less than 2^-158, sin r and cos r come out with a
//    relative error below 2^-145: below 2^-92 of an ulp of the double.
//  - The reduction works with 256 bits below the point, and m makes its error at most
//    2^(24-256) = 2^-232. Over all floats x >= 1/2, x 2/pi comes no nearer to a whole number
//    than 2^-29.86 (at x = 0x1.f37c8ap+95, measured by the exhaustive check), so the rest is
//    at least 2^-30, has at most 29 leading zeros and is off by less than 2^-202 of itself;
//    its 160 bits after those zeros lie inside the 256.
//  - Over all finite floats the exact sine or cosine comes no nearer to a midpoint between
//    two doubles than 2^-32.95 of an ulp (sin(0x1.5p-20); for the cosine 2^-32.01 at
//    0x1.41d418p-1), measured by the exhaustive check against MPFR. Correct rounding thus
//    needs 53 + 33 bits; an error below 2^-92 of an ulp never moves a result across a
//    midpoint, with 59 bits to spare.
#include "trig.hpp"

#include <bit>
#include <cstdint>
#include <iterator>
#include <limits>

namespace kit {

namespace {

constexpr int frac_words = 5;  // 160 bits below the point
static_assert(32 * frac_words == 160);

// A non-negative fixed-point number: word[frac_words] is the whole part, word[k] below it
// weighs 2^(32 * (k - frac_words)). Operations truncate (toward zero).
struct Fixed {
    std::uint32_t word[frac_words + 1] = {};
};

constexpr Fixed whole(std::uint32_t v)
{
    Fixed r;
    r.word[frac_words] = v;
    return r;
}

constexpr Fixed operator-(const Fixed& a, const Fixed& b)  // a >= b
{
    Fixed r;
    std::uint32_t borrow = 0;
    for (int k = 0; k <= frac_words; ++k) {
        const std::uint64_t t = std::uint64_t{a.word[k]} - b.word[k] - borrow;
        r.word[k] = static_cast<std::uint32_t>(t);
        borrow = static_cast<std::uint32_t>(t >> 63);
    }
    return r;
}

// The product's whole part must fit in a word (both factors stay below 4 here).
constexpr Fixed operator*(const Fixed& a, const Fixed& b)
{
    constexpr int n = frac_words + 1;
    std::uint32_t full[2 * n] = {};
    for (int i = 0; i < n; ++i) {
        std::uint64_t carry = 0;
        for (int j = 0; j < n; ++j) {
            const std::uint64_t t = std::uint64_t{a.word[i]} * b.word[j] + full[i + j] + carry;
            full[i + j] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        full[i + n] = static_cast<std::uint32_t>(carry);
    }
    Fixed r;
    for (int k = 0; k < n; ++k)
        r.word[k] = full[k + frac_words];
    return r;
}

constexpr Fixed operator/(const Fixed& a, std::uint32_t d)
{
    Fixed r;
    std::uint64_t rest = 0;
    for (int k = frac_words; k >= 0; --k) {
        const std::uint64_t t = rest << 32 | a.word[k];
        r.word[k] = static_cast<std::uint32_t>(t / d);
        rest = t % d;
    }
    return r;
}

constexpr Fixed shifted_right(const Fixed& a, int bits)
{
    Fixed r;
    const int words = bits / 32, rest = bits % 32;
    for (int k = 0; k + words <= frac_words; ++k) {
        std::uint64_t pair = a.word[k + words];
        if (k + words + 1 <= frac_words)
            pair |= std::uint64_t{a.word[k + words + 1]} << 32;
        r.word[k] = static_cast<std::uint32_t>(pair >> rest);
    }
    return r;
}

// The bits of 2/pi after the point, 32 at a time, most significant first: 448 bits, enough
// for the window of the largest float exponent, e = 104 (bits up to 104 + 256, see reduce).
constexpr std::uint32_t two_over_pi[] = {
    0xa2f9836e, 0x4e441529, 0xfc2757d1, 0xf534ddc0, 0xdb629599, 0x3c439041, 0xfe5163ab,
    0xdebbc561, 0xb7246e3a, 0x424dd2e0, 0x06492eea, 0x09d1921c, 0xfe1deb1c, 0xb129a73e};
static_assert(32 * std::size(two_over_pi) == 448);

// pi/2 with 160 bits after the point (truncated).
constexpr Fixed half_pi = [] {
    Fixed r;
    const std::uint32_t words[] = {0x00000001, 0x921fb544, 0x42d18469, 0x898cc517, 0x01b839a2, 0x52049c11};
    for (int k = 0; k <= frac_words; ++k)
        r.word[frac_words - k] = words[k];
    return r;
}();

// Bits i to i + 31 of 2/pi, bit i the most significant; bit 1 is the first after the point
// (weight 1/2), and the bits before it are 0.
std::uint32_t two_over_pi_bits(int i)
{
    if (i <= -31)
        return 0;
    if (i < 1)
        return two_over_pi[0] >> (1 - i);
    const int j = (i - 1) / 32, offset = (i - 1) % 32;
    if (offset == 0)
        return two_over_pi[j];
    return two_over_pi[j] << offset | two_over_pi[j + 1] >> (32 - offset);
}

// The reduced argument: x = quadrant * pi/2 + r, |r| <= pi/4, r = (negative ? -1 : 1) * M * 2^-z.
struct Reduced {
    unsigned quadrant = 0;  // modulo 4
    bool negative = false;
    Fixed M;
    int z = 0;
};

// y keeps 256 bits below the point: the 160 of the rest, the at most 29 leading zeros of a
// rest that small (y near a whole number), and the 24 that m multiplies the error by.
constexpr int reduction_words = frac_words + 3;
static_assert(32 * reduction_words == 256);
// The window of 2/pi cut after bit e + 256 makes y off by less than m 2^-256 < 2^(24 - 256),
// below 2^-202 of a rest of at least 2^-30.
static_assert(24 - 32 * reduction_words - trig_measured::nearest_whole_log2 <= -202);
// The rest's 160 bits after its leading zeros, and the word the normalization reads past
// them, come from inside y.
static_assert(-trig_measured::nearest_whole_log2 - 1 + 32 * frac_words + 32 <= 32 * reduction_words);
// The window of the largest exponent (e = 254 - 150) is inside the table of 2/pi.
static_assert(254 - 150 + 32 * reduction_words <= 32 * static_cast<int>(std::size(two_over_pi)));

// x = m * 2^e with 2^23 <= m < 2^24 and x >= 1/2.
Reduced reduce(std::uint32_t m, int e)
{
    // y = m * A modulo 4, where A = 2^e * 2/pi modulo 4 is made of the bits of 2/pi from bit
    // e - 1 (weight 2) on: the bits before it would add only multiples of 4 to y.
    std::uint32_t y[reduction_words] = {};  // most significant word first
    std::uint64_t carry = 0;
    for (int k = reduction_words - 1; k >= 0; --k) {
        const std::uint64_t t = std::uint64_t{m} * two_over_pi_bits(e + 1 + 32 * k) + carry;
        y[k] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
    Reduced r;
    r.quadrant = static_cast<unsigned>((std::uint64_t{m} * (two_over_pi_bits(e - 1) >> 30) + carry) & 3);

    // Round y to the nearest whole number; the rest, now at most 1/2, is negated if y was
    // rounded up.
    if (y[0] >> 31 != 0) {
        r.quadrant = (r.quadrant + 1) & 3;
        r.negative = true;
        std::uint32_t borrow = 0;
        for (int k = reduction_words - 1; k >= 0; --k) {
            const std::uint64_t t = std::uint64_t{0} - y[k] - borrow;
            y[k] = static_cast<std::uint32_t>(t);
            borrow = static_cast<std::uint32_t>(t >> 63);
        }
    }

    // Normalize the rest to [1/2, 1) and keep its first 160 bits, then times pi/2.
    int zeros = 0, first = 0;
    while (first < reduction_words && y[first] == 0) {
        ++first;
        zeros += 32;
    }
    if (first == reduction_words)
        return r;  // y whole: only x = 0, which never comes here
    const int lead = std::countl_zero(y[first]);
    zeros += lead;
    Fixed rest;
    for (int k = 0; k < frac_words; ++k) {
        const int at = first + k;
        std::uint64_t pair = std::uint64_t{at < reduction_words ? y[at] : 0} << 32;
        if (at + 1 < reduction_words)
            pair |= y[at + 1];
        rest.word[frac_words - 1 - k] = static_cast<std::uint32_t>(pair << lead >> 32);
    }
    r.M = rest * half_pi;
    r.z = zeros;
    return r;
}

// 1/n! for n up to 38: the terms of S and C that matter. The first left out, u^19/39! in S
// and u^20/40! in C, is below 2^-165 for u <= (pi/4)^2 < 0.62.
constexpr int last_term = 38;

constexpr double largest_u = 0.785398163397448310 * 0.785398163397448310;  // (pi/4)^2
static_assert(largest_u < 0.62);

// The last coefficient of the series that begins at 1/first!, and its steps of Horner's rule.
constexpr int last_of(int first) { return last_term - (last_term - first) % 2; }
constexpr int steps_of(int first) { return (last_of(first) - first) / 2; }
static_assert(last_of(1) == 37 && steps_of(1) == 18);  // S
static_assert(last_of(0) == 38 && steps_of(0) == 19);  // C

// The first term left out, u^k / n! for n = last_of(first) + 2 and k = (n - first) / 2, at
// the largest u.
constexpr double first_left_out(int first)
{
    const int n = last_of(first) + 2;
    double term = 1;
    for (int i = 1; i <= n; ++i)
        term /= i;
    for (int k = 0; k < (n - first) / 2; ++k)
        term *= largest_u;
    return term;
}
static_assert(first_left_out(1) < 0x1p-165 && first_left_out(0) < 0x1p-165);
struct InverseFactorials {
    Fixed of[last_term + 1];
};
constexpr InverseFactorials inverse_factorial = [] {
    InverseFactorials c;
    c.of[0] = whole(1);
    for (int n = 1; n <= last_term; ++n)
        c.of[n] = c.of[n - 1] / static_cast<std::uint32_t>(n);
    return c;
}();

// c[first] - u (c[first + 2] - u (c[first + 4] - ...)), by Horner's rule from the last term.
// No step goes below 0: u times a bracket, which is at most c[n + 2], is below c[n] for u < 2.
Fixed alternating_series(const Fixed& u, int first)
{
    int n = last_of(first);
    Fixed sum = inverse_factorial.of[n];
    for (n -= 2; n >= first; n -= 2)
        sum = inverse_factorial.of[n] - u * sum;
    return sum;
}

// The double nearest to (negative ? -1 : 1) * v * 2^-z, v != 0; the result is far inside
// the range of normal doubles.
double round_to_double(Fixed v, int z, bool negative)
{
    // Shift the top bit of v to the top of the whole word.
    int top = 32 * frac_words + 31;
    while (v.word[frac_words] == 0) {
        for (int k = frac_words; k > 0; --k)
            v.word[k] = v.word[k - 1];
        v.word[0] = 0;
        top -= 32;
    }
    const int lead = std::countl_zero(v.word[frac_words]);
    if (lead != 0)
        for (int k = frac_words; k >= 0; --k)
            v.word[k] = v.word[k] << lead | (k > 0 ? v.word[k - 1] >> (32 - lead) : 0);
    top -= lead;

    // v = (high + below) * 2^(top - 63) in units of 2^-160, high having its top bit set.
    const std::uint64_t high = std::uint64_t{v.word[frac_words]} << 32 | v.word[frac_words - 1];
    bool sticky = false;
    for (int k = 0; k < frac_words - 1; ++k)
        sticky = sticky || v.word[k] != 0;
    std::uint64_t significand = high >> 11;
    const std::uint64_t dropped = high & 0x7ff, half = 0x400;
    int exponent = top - 63 + 11 - 32 * frac_words - z;  // value = significand * 2^exponent
    if (dropped > half || (dropped == half && (sticky || (significand & 1) != 0)))
        ++significand;
    if (significand >> 53 != 0) {
        significand >>= 1;
        ++exponent;
    }
    const std::uint64_t biased = static_cast<std::uint64_t>(exponent + 52 + 1023);
    return std::bit_cast<double>(std::uint64_t{negative} << 63 | biased << 52 | (significand & ((std::uint64_t{1} << 52) - 1)));
}

enum class Function {
    sine,
    cosine,
};

double sine_or_cosine(float x, Function f)
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
    const bool x_negative = bits >> 31 != 0;
    const int field = static_cast<int>(bits >> 23 & 0xff);
    const std::uint32_t fraction = bits & 0x7fffff;
    if (field == 0xff)
        return std::numeric_limits<double>::quiet_NaN();
    if (field == 0 && fraction == 0)
        return f == Function::sine ? static_cast<double>(x) : 1.0;

    // |x| = m * 2^e
    const std::uint32_t m = field == 0 ? fraction : fraction | 0x800000;
    const int e = (field == 0 ? 1 : field) - 150;

    Reduced r;
    if (e < -24) {  // |x| < 1/2: x itself, exactly
        r.M.word[frac_words - 1] = m << 8;
        r.z = -(e + 24);
    } else {
        r = reduce(m, e);
    }
    // sin r = r S(u) and cos r = C(u) for u = r^2, with S(u) = 1 - u/3! + u^2/5! - ... and
    // C(u) = 1 - u/2! + u^2/4! - ...
    const Fixed u = 2 * r.z < 32 * (frac_words + 1) ? shifted_right(r.M * r.M, 2 * r.z) : Fixed{};

    // sin(k pi/2 + r) is sin r, cos r, -sin r, -cos r for k = 0, 1, 2, 3, and cos is sin a
    // quarter turn on; sin(-x) = -sin x, cos(-x) = cos x.
    const unsigned k = (r.quadrant + (f == Function::cosine ? 1 : 0)) & 3;
    const bool negative = (k >= 2) != (f == Function::sine && x_negative);
    if (k % 2 == 1)
        return round_to_double(alternating_series(u, 0), 0, negative);
    return round_to_double(r.M * alternating_series(u, 1), r.z, negative != r.negative);
}

}  // namespace

double sin(float x) { return sine_or_cosine(x, Function::sine); }
double cos(float x) { return sine_or_cosine(x, Function::cosine); }

}  // namespace kit
