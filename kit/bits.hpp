// The powers of ten that the toolkit's integer arithmetic shares, and the count of a number's
// decimal digits.
#pragma once

#include <bit>
#include <cstdint>
#include <iterator>

namespace kit {

// 10^n at index n, for every power of ten that 64 bits hold.
inline constexpr std::uint64_t powers_of_ten[] = {
    1u,
    10u,
    100u,
    1000u,
    10000u,
    100000u,
    1000000u,
    10000000u,
    100000000u,
    1000000000u,
    10000000000u,
    100000000000u,
    1000000000000u,
    10000000000000u,
    100000000000000u,
    1000000000000000u,
    10000000000000000u,
    100000000000000000u,
    1000000000000000000u,
    10000000000000000000u,
};
static_assert(
    [] {
        std::uint64_t p = 1;
        for (const std::uint64_t power : powers_of_ten) {
            if (power != p)
                return false;
            p *= 10;  // wraps after the last
        }
        return powers_of_ten[std::size(powers_of_ten) - 1] > UINT64_MAX / 10;
    }(),
    "every power of ten that 64 bits hold, in order");

// The count of decimal digits of n, 1 for 0. A bit length of b leaves two candidates,
// floor(b log10 2) and one more (1233 / 2^12 is log10 2 closely enough for every b up to 64),
// and one comparison with a power of ten tells them apart; n | 1 has the count of n, since no
// power of ten above 1 is odd.
inline int decimal_digit_count(std::uint64_t n)
{
    const std::uint64_t odd = n | 1;
    const int fewer = ((64 - std::countl_zero(odd)) * 1233) >> 12;
    return fewer + (odd >= powers_of_ten[fewer] ? 1 : 0);
}

}  // namespace kit
