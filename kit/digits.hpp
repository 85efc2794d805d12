// Eight ASCII digits at a time in a 64-bit word (SWAR). The word holds eight bytes of the
// text, the first in the lowest byte, whatever the machine's byte order; the first byte is
// the most significant digit. Each step says why it is right for every byte it is used for.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace kit::swar {

// Eight bytes from p, the first in the lowest byte, on every machine: a single load where the
// machine is little-endian, a load and a byte swap where it is big-endian.
inline std::uint64_t load_eight(const unsigned char* p)
{
    std::uint64_t x;
    std::memcpy(&x, p, sizeof x);
    if constexpr (std::endian::native == std::endian::big) {
        x = (x & 0x00000000ffffffffu) << 32 | x >> 32;
        x = (x & 0x0000ffff0000ffffu) << 16 | (x >> 16 & 0x0000ffff0000ffffu);
        x = (x & 0x00ff00ff00ff00ffu) << 8 | (x >> 8 & 0x00ff00ff00ff00ffu);
    }
    return x;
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

}  // namespace kit::swar
