#include "fixed.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "bits.hpp"

namespace kit {

namespace {

// "00", "01", ... "99": the text of a number below 100 at twice its value.
const char two_digits[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The count of decimal digits of n, 1 for 0. A bit length of b leaves two candidates,
// floor(b log10 2) and one more (1233 / 2^12 is log10 2 closely enough for every b up to 64),
// and one comparison with a power of ten tells them apart; n | 1 has the count of n, since no
// power of ten above 1 is odd.
int decimal_digit_count(std::uint64_t n)
{
    const std::uint64_t odd = n | 1;
    const int fewer = ((64 - std::countl_zero(odd)) * 1233) >> 12;
    return fewer + (odd >= powers_of_ten[fewer] ? 1 : 0);
}

// Writes the eight digits of n < 10^8, leading zeros included, just before `end`, in 32-bit
// arithmetic.
void put_eight_digits_before(char* end, std::uint32_t n)
{
    const std::uint32_t high = n / 10000, low = n % 10000;
    std::memcpy(end - 8, two_digits + 2 * (high / 100), 2);
    std::memcpy(end - 6, two_digits + 2 * (high % 100), 2);
    std::memcpy(end - 4, two_digits + 2 * (low / 100), 2);
    std::memcpy(end - 2, two_digits + 2 * (low % 100), 2);
}

// Writes the decimal digits of n so that the last ends just before `end`, eight and then two
// at a time from the back; the caller has made room for all of them.
void put_digits_before(char* end, std::uint64_t n)
{
    for (; n >= 100000000; n /= 100000000, end -= 8)
        put_eight_digits_before(end, static_cast<std::uint32_t>(n % 100000000));
    auto rest = static_cast<std::uint32_t>(n);
    for (; rest >= 100; rest /= 100, end -= 2)
        std::memcpy(end - 2, two_digits + 2 * (rest % 100), 2);
    if (rest >= 10)
        std::memcpy(end - 2, two_digits + 2 * rest, 2);
    else
        end[-1] = static_cast<char>('0' + rest);
}

// Writes the sign where the value has one, then `whole` and a point; returns the end.
char* put_whole_and_point(char* out, bool negative, std::uint64_t whole)
{
    *out = '-';
    out += negative ? 1 : 0;
    out += decimal_digit_count(whole);
    put_digits_before(out, whole);
    *out = '.';
    return out + 1;
}

// x / 2^k rounded to an integer, ties to even, for k from 1 to 63: up by one where the bits
// shifted out are above a half, or exactly a half with an odd quotient.
std::uint64_t shift_right_to_nearest(std::uint64_t x, int k)
{
    const std::uint64_t half = std::uint64_t{1} << (k - 1);
    const std::uint64_t rest = x & ((half << 1) - 1);
    const std::uint64_t n = x >> k;
    return n + (rest + (n & 1) > half ? 1 : 0);
}

// The magnitude of v times 100 rounded to an integer, ties to even, for every float below
// 2^57 (the ones whose hundredfold may not fit in 64 bits are the larger ones); false for the
// rest. v = m 2^e with m below 2^24, so x = 100 m is below 2^31 and x 2^e is exact in 64 bits.
bool hundredths_of(float v, std::uint64_t& n)
{
    const auto bits = std::bit_cast<std::uint32_t>(v);
    const int field = static_cast<int>((bits >> 23) & 0xff);
    std::uint64_t m = bits & ((std::uint32_t{1} << 23) - 1);
    int e = -149;
    if (field != 0) {
        m |= std::uint32_t{1} << 23;
        e = field - 150;
    }
    const std::uint64_t x = 100 * m;
    if (e >= 0) {
        if (e > 33)  // 2^57 and above, or not finite
            return false;
        n = x << e;
    } else if (e <= -32) {
        n = 0;  // x / 2^-e is below a half, since x < 2^31 (every float below 2^-8)
    } else {
        n = shift_right_to_nearest(x, -e);
    }
    return true;
}

}  // namespace

char* to_fixed_quick(char* out, double v, int decimals)
{
    if (decimals < 1 || decimals > 6)
        return nullptr;
    const auto bits = std::bit_cast<std::uint64_t>(v);
    const bool negative = (bits >> 63) != 0;
    const int field = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
    if (field == 0x7ff)
        return nullptr;  // not finite
    int e = -1074;       // v = m * 2^e
    if (field != 0) {
        m |= std::uint64_t{1} << 52;
        e = field - 1075;
    }

    // n = v * 10^decimals rounded to an integer, ties to even.
    const std::uint64_t scale = powers_of_ten[decimals];
    std::uint64_t n = 0;
    if (m != 0) {
        const int z = std::countr_zero(m);
        const int drop = e < 0 ? (z < -e ? z : -e) : 0;  // the same value with a smaller m
        m >>= drop;
        e += drop;
        if (m > UINT64_MAX / scale)
            return nullptr;
        const std::uint64_t x = m * scale;
        if (e >= 0) {
            if (e > 63 || x > (UINT64_MAX >> e))
                return nullptr;
            n = x << e;
        } else {
            const int k = -e;
            if (k >= 64) {  // x / 2^k < 1, and above a half only for k = 64
                n = k == 64 && x > (std::uint64_t{1} << 63) ? 1 : 0;
            } else {
                n = shift_right_to_nearest(x, k);
            }
        }
    }
    out = put_whole_and_point(out, negative, n / scale);
    std::memset(out, '0', static_cast<std::size_t>(decimals));
    out += decimals;
    put_digits_before(out, n % scale);
    return out;
}

char* to_fixed_2(char* out, float v)
{
    std::uint64_t n;
    if (!hundredths_of(v, n))
        return std::to_chars(out, out + max_fixed_2_float_chars, double(v), std::chars_format::fixed, 2).ptr;
    out = put_whole_and_point(out, std::signbit(v), n / 100);
    std::memcpy(out, two_digits + 2 * (n % 100), 2);
    return out + 2;
}

char* to_fixed(char* out, double v, int decimals)
{
    if (char* end = to_fixed_quick(out, v, decimals))
        return end;
    return std::to_chars(out, out + max_fixed_chars, v, std::chars_format::fixed, decimals).ptr;
}

}  // namespace kit
