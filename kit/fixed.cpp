#include "fixed.hpp"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "bits.hpp"

namespace kit {

namespace {

const char two_digits[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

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
    int e = -1074;  // v = m * 2^e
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
                    const std::uint64_t half = std::uint64_t{1} << (k - 1);
                const std::uint64_t rest = x & ((half << 1) - 1);
                n = x >> k;
                n += rest > half || (rest == half && (n & 1) != 0);
            }
        }
    }

    // The digits, backwards from the last decimal.
    char text[32];
    char* p = text + sizeof text;
    for (int i = 0; i < decimals; ++i) {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    *--p = '.';
    while (n >= 100) {
        const std::size_t pair = 2 * (n % 100);
        n /= 100;
        *--p = two_digits[pair + 1];
        *--p = two_digits[pair];
    }
    if (n >= 10) {
        *--p = two_digits[2 * n + 1];
        *--p = two_digits[2 * n];
    } else {
        *--p = static_cast<char>('0' + n);
    }
    if (negative)
        *--p = '-';
    const auto size = static_cast<std::size_t>(text + sizeof text - p);
    std::memcpy(out, p, size);
    return out + size;
}

char* to_fixed(char* out, double v, int decimals)
{
    if (char* end = to_fixed_quick(out, v, decimals))
        return end;
    return std::to_chars(out, out + max_fixed_chars, v, std::chars_format::fixed, decimals).ptr;
}

}  // namespace kit
