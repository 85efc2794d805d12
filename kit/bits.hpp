// Integer helpers the toolkit shares beyond what <bit> has (std::countl_zero, std::countr_zero,
// std::bit_cast are used from there): powers of ten, and 128-bit products.
#pragma once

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

// An unsigned 128-bit integer as its two halves.
struct U128 {
    std::uint64_t hi, lo;
};

// The full product of two 64-bit integers, from four 32-bit ones; no carry is lost, since
// each sum below stays under 2^64.
inline U128 full_product(std::uint64_t a, std::uint64_t b)
{
    const std::uint64_t a0 = a & 0xffffffffu, a1 = a >> 32, b0 = b & 0xffffffffu, b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const std::uint64_t middle = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xffffffffu)};
}

}  // namespace kit
