// Eight ASCII digits at a time in a 64-bit word (SWAR). The word holds eight bytes of the
// text, the first in the lowest byte, whatever the machine's byte order; the first byte is
// the most significant digit. Each step says why it is right for every byte it is used for.
#pragma once

#include <cstdint>

namespace kit::swar {

// Eight bytes from p, the first in the lowest byte, on every machine: a single load where the
// machine is little-endian, a load and a byte swap where it is big-endian.
inline std::uint64_t load_eight(const unsigned char* p)
{
    std::uint64_t x = 0;
    for (int i = 7; i >= 0; --i)
        x = x << 8 | p[i];
    return x;
}

// Each byte less the code of '0', so that the digits become their values 0..9. A byte below
// '0' borrows from the byte after it, but only a byte that is not a digit can borrow, so every
// byte up to and including the first non-digit is exact, and no later byte is ever used.
inline std::uint64_t digit_values(std::uint64_t bytes) { return bytes - 0x3030303030303030u; }

// How many of the eight digit values, from the first, are 0..9. A byte's top bit is set where
// the value is above 9 (adding 0x76 carries into it) or at least 0x80; a carry out of a byte
// goes to the byte after it and only from a non-digit, so the first non-digit is always seen.
inline int leading_digits(std::uint64_t values)
{
    const std::uint64_t not_digit = ((values + 0x7676767676767676u) | values) & 0x8080808080808080u;
    if (not_digit == 0)
        return 8;
    const std::uint64_t lowest = not_digit & (0 - not_digit);
    return static_cast<int>(((lowest >> 7) * 0x0001020304050607u) >> 56);  // whole bytes below it
}

// The number that the first n (0..8) of eight digit values make. The n digits move to the
// top bytes, with zeros below as leading zeros; then each digit joins the one after it, so
// that every other byte holds a pair of digits (at most 99); two products then place the four
// pairs, each times its power of 100, in the upper half of a 64-bit sum, whose lower half
// (at most 9999) never carries into it.
inline std::uint64_t value_of_leading(std::uint64_t values, int n)
{
    std::uint64_t d = n == 0 ? 0 : values << ((64 - 8 * n) & 63);
    d = d * 10 + (d >> 8);
    const std::uint64_t sum = (d & 0x000000ff000000ffu) * (100 + (1000000ull << 32)) +
                              ((d >> 16) & 0x000000ff000000ffu) * (1 + (10000ull << 32));
    return sum >> 32;
}

}  // namespace kit::swar
