#include "fixed.hpp"

#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "bits.hpp"
#include "digits.hpp"
#include "soft_extended.hpp"

namespace kit {

namespace {

// "00", "01", ... "99": the text of a number below 100 at twice its value.
const char two_digits[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the eight digits of n < 10^8, leading zeros included, just before `end`.
void put_eight_digits_before(char* end, std::uint32_t n) { swar::store_eight(end - 8, swar::ascii_of_values(swar::eight_digit_values(n))); }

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

// m * 2^k for 0 <= k < 128 (no set bit lost), m / 2^k rounded down, and m modulo 2^k,
// for 0 < k < 128.
U128 shift_left(U128 m, int k)
{
    if (k == 0)
        return m;
    if (k < 64)
        return {(m.hi << k) | (m.lo >> (64 - k)), m.lo << k};
    return {m.lo << (k - 64), 0};
}
U128 shift_right(U128 m, int k)
{
    if (k < 64)
        return {m.hi >> k, (m.lo >> k) | (m.hi << (64 - k))};
    return {0, m.hi >> (k - 64)};
}
U128 low_bits(U128 m, int k)
{
    if (k < 64)
        return {0, m.lo & ((std::uint64_t{1} << k) - 1)};
    return {m.hi & ((std::uint64_t{1} << (k - 64)) - 1), m.lo};
}
bool greater(U128 a, U128 b) { return a.hi != b.hi ? a.hi > b.hi : a.lo > b.lo; }

// Writes the decimal digits of `whole` (below 2^128), the sign already written; returns the
// end. Nine digits at a time come off the top words by long division in 32-bit pieces, each
// step dividing a number below 10^9 2^32 < 2^62, until what is left fits in 64 bits.
char* put_whole(char* out, U128 whole)
{
    char groups[4 * 9];  // at most 39 digits: 20 in the last 64 bits, and two groups of nine
    char* end = groups + sizeof groups;
    char* begin = end;
    while (whole.hi != 0) {
        std::uint32_t word[4] = {static_cast<std::uint32_t>(whole.hi >> 32), static_cast<std::uint32_t>(whole.hi),
                                 static_cast<std::uint32_t>(whole.lo >> 32), static_cast<std::uint32_t>(whole.lo)};
        std::uint64_t rest = 0;
        for (std::uint32_t& w : word) {
            const std::uint64_t t = rest << 32 | w;
            w = static_cast<std::uint32_t>(t / 1000000000);
            rest = t % 1000000000;
        }
        whole = {std::uint64_t{word[0]} << 32 | word[1], std::uint64_t{word[2]} << 32 | word[3]};
        begin -= 9;
        put_eight_digits_before(begin + 9, static_cast<std::uint32_t>(rest % 100000000));
        begin[0] = static_cast<char>('0' + rest / 100000000);
    }
    out += decimal_digit_count(whole.lo);
    put_digits_before(out, whole.lo);
    const auto lower = static_cast<std::size_t>(end - begin);
    std::memcpy(out, begin, lower);
    return out + lower;
}

}  // namespace

char* to_fixed(char* out, double v, int decimals)
{
    assert(decimals >= 0 && decimals <= max_fixed_decimals);
    const auto bits = std::bit_cast<std::uint64_t>(v);
    const bool negative = (bits >> 63) != 0;
    const int field = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
    *out = '-';
    out += negative ? 1 : 0;
    if (field == 0x7ff) {
        std::memcpy(out, m != 0 ? "nan" : "inf", 3);
        return out + 3;
    }
    int e = -1074;  // |v| = m * 2^e
    if (field != 0) {
        m |= std::uint64_t{1} << 52;
        e = field - 1075;
    }
    assert(e + 53 <= max_fixed_magnitude_log2 && "beyond the printer's range");

    U128 whole{0, m};
    std::uint64_t n = 0;  // the decimals, as a whole number below 10^decimals
    if (e >= 0) {
        whole = shift_left(whole, e);
    } else {
        // |v| = whole + fraction / 2^k; n = fraction 10^decimals / 2^k rounded, ties to even
        // (the evenness of the last digit printed: n's, or whole's without decimals).
        const int k = -e;
        const std::uint64_t fraction = k < 64 ? m & ((std::uint64_t{1} << k) - 1) : m;
        whole.lo = k < 64 ? m >> k : 0;
        // fraction 10^decimals is below 2^53 10^16 < 2^107, so for k >= 108 it is below a half.
        static_assert(53 + 54 < 108 && powers_of_ten[max_fixed_decimals] < (std::uint64_t{1} << 54));
        if (k < 108) {
            const U128 x = full_product(fraction, powers_of_ten[decimals]);
            const U128 rest = low_bits(x, k), half = shift_left({0, 1}, k - 1);
            n = shift_right(x, k).lo;
            const bool odd = ((decimals != 0 ? n : whole.lo) & 1) != 0;
            if (greater(rest, half) || (odd && rest.hi == half.hi && rest.lo == half.lo))
                ++n;
        }
        if (n == powers_of_ten[decimals]) {  // rounded up to the next whole number
            n = 0;
            ++whole.lo;
        }
    }
    out = put_whole(out, whole);
    if (decimals == 0)
        return out;
    *out++ = '.';
    std::memset(out, '0', static_cast<std::size_t>(decimals));
    out += decimals;
    put_digits_before(out, n);
    return out;
}

}  // namespace kit
