// Integer arithmetic that never wraps silently.
#pragma once

#include <cstdint>

namespace kit {

// Adds v to total; returns false, leaving total as it was, where the sum would leave 64 bits.
// Where the compiler has an add that reports overflow, that is the one instruction's flag;
// elsewhere the signs tell: both operands have one sign and the sum the other.
// KIT_FORCE_PORTABLE_CHECKED (CMake's FORCE_PORTABLE) takes the second way with any compiler
// (the soft preset builds so, and the tests then run it).
inline bool add_checked(std::int64_t& total, std::int64_t v)
{
#if (defined(__GNUC__) || defined(__clang__)) && !defined(KIT_FORCE_PORTABLE_CHECKED)
    std::int64_t sum;
    if (__builtin_add_overflow(total, v, &sum))
        return false;
    total = sum;
    return true;
#else
    const auto a = static_cast<std::uint64_t>(total), b = static_cast<std::uint64_t>(v);
    const std::uint64_t sum = a + b;
    if (((a ^ sum) & (b ^ sum)) >> 63 != 0)
        return false;
    total = static_cast<std::int64_t>(sum);
    return true;
#endif
}

}  // namespace kit
