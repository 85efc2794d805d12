// The powers of ten that the toolkit's integer arithmetic shares.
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

}  // namespace kit
