// Eight ASCII digits at a time in a 64-bit word (SWAR), read and written. The word holds
// eight bytes of the text, the first in the lowest byte, whatever the machine's byte order;
// the first byte is the most significant digit. Each step says why it is right for every
// byte it is used for.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace kit::swar {

// The word of eight bytes in memory, the first in the lowest byte, on every machine, or the
// memory of such a word: the word itself where the machine is little-endian, its bytes
// swapped where it is big-endian.
inline std::uint64_t first_byte_lowest(std::uint64_t x)
{
    if constexpr (std::endian::native == std::endian::big) {
        x = (x & 0x00000000ffffffffu) << 32 | x >> 32;
        x = (x & 0x0000ffff0000ffffu) << 16 | (x >> 16 & 0x0000ffff0000ffffu);
        x = (x & 0x00ff00ff00ff00ffu) << 8 | (x >> 8 & 0x00ff00ff00ff00ffu);
    }
    return x;
}

// Eight bytes from p, the first in the lowest byte.
inline std::uint64_t load_eight(const unsigned char* p)
{
    std::uint64_t x;
    std::memcpy(&x, p, sizeof x);
    return first_byte_lowest(x);
}

// The eight bytes of `bytes` at p, the lowest first.
inline void store_eight(char* p, std::uint64_t bytes)
{
    bytes = first_byte_lowest(bytes);
    std::memcpy(p, &bytes, sizeof bytes);
}

// The top bit of each of the eight bytes that is not a digit, each byte on its own: no carry
// crosses from byte to byte, as no sum of a byte's low seven bits and 0x46 or 0x50 reaches
// 0x100. A byte is a digit where its top bit is clear, its low seven bits plus 0x50 reach 0x80
// (at least '0') and plus 0x46 do not (at most '9').
inline std::uint64_t non_digit_bits(std::uint64_t bytes)
{
    const std::uint64_t low = bytes & 0x7f7f7f7f7f7f7f7fu;
    return (bytes | (low + 0x4646464646464646u) | ~(low + 0x5050505050505050u)) & 0x8080808080808080u;
}

// How many of the eight bytes, from the first, are digits (0..8).
inline int leading_digits(std::uint64_t bytes) { return std::countr_zero(non_digit_bits(bytes)) / 8; }

// The number that the first n (0..8) of eight digit values (the bytes less '0') make. The n
// digits move to the top bytes, with zeros below as leading zeros; then each digit joins the
// one after it, so that every other byte holds a pair of digits (at most 99); two products
// then place the four pairs, each times its power of 100, in the upper half of a 64-bit sum,
// whose lower half (at most 9999) never carries into it.
inline std::uint64_t value_of_leading(std::uint64_t values, int n)
{
    std::uint64_t d = n == 0 ? 0 : values << ((64 - 8 * n) & 63);
    d = d * 10 + (d >> 8);
    const std::uint64_t sum = (d & 0x000000ff000000ffu) * (100 + (1000000ull << 32)) +
                              ((d >> 16) & 0x000000ff000000ffu) * (1 + (10000ull << 32));
    return sum >> 32;
}

// The eight digit values (0..9) of n < 10^8, leading zeros included, the first (the most
// significant) in the lowest byte. Every step divides lanes side by side that no product
// overflows: n's two halves of four digits in 32-bit lanes, each split by 100 into two pairs
// of digits in 16-bit lanes, each pair split by 10 into two bytes. x / 100 is x 10486 / 2^20
// rounded down for every x below 10^4 (the product is below 2^27), and x / 10 is x 103 / 2^10
// rounded down for every x below 100 (below 2^14); the lanes' remainders need no borrow.
inline std::uint64_t eight_digit_values(std::uint32_t n)
{
    const std::uint64_t halves = n / 10000 | std::uint64_t{n % 10000} << 32;
    const std::uint64_t high_pairs = (halves * 10486 >> 20) & 0x0000007f0000007fu;
    const std::uint64_t pairs = high_pairs | (halves - 100 * high_pairs) << 16;
    const std::uint64_t tens = (pairs * 103 >> 10) & 0x000f000f000f000fu;
    return tens | (pairs - 10 * tens) << 8;
}
static_assert(
    [] {
        for (std::uint64_t x = 0; x < 10000; ++x) {
            if (x * 10486 >> 20 != x / 100 || (x < 100 && x * 103 >> 10 != x / 10))
                return false;
        }
        return true;
    }(),
    "the divisions by 100 and by 10 of eight_digit_values, as products and shifts");

// The eight digit values as ASCII digits: no byte carries, as none is above 9.
inline std::uint64_t ascii_of_values(std::uint64_t values) { return values + 0x3030303030303030u; }

}  // namespace kit::swar
