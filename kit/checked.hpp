// Integer arithmetic that never wraps silently.
#pragma once

#include <cstdint>
#include <limits>

namespace kit {

// Adds v to total; returns false, leaving total as it was, where the sum would leave 64 bits.
inline bool add_checked(std::int64_t& total, std::int64_t v)
{
    constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t bottom = std::numeric_limits<std::int64_t>::min();
    if (v > 0 ? total > top - v : total < bottom - v)
        return false;
    total += v;
    return true;
}

}  // namespace kit
