// Integer arithmetic that never wraps silently.
#pragma once

#include <cstdint>

namespace kit {

// Adds v to total; returns false, leaving total as it was, where the sum would leave 64 bits.
// Branch-free on the signs, which in a long sequence are as good as random.
inline bool add_checked(std::int64_t& total, std::int64_t v)
{
    const auto a = static_cast<std::uint64_t>(total), b = static_cast<std::uint64_t>(v);
    const std::uint64_t sum = a + b;
    // Overflow: both operands have one sign and the sum the other.
    if (((a ^ sum) & (b ^ sum)) >> 63 != 0)
        return false;
    total = static_cast<std::int64_t>(sum);
    return true;
}

}  // namespace kit
