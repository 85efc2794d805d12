// The checked total: a sum is refused exactly where it would leave 64 bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "kit/checked.hpp"

namespace {

TEST(AddChecked, RefusesExactlyTheSumsThatLeave64Bits)
{
    // Against the bounds of the sum, at the edges and at random.
    std::vector<std::int64_t> values = {0, 1, -1, 2147483647, -2147483648LL, INT64_MAX, INT64_MIN, INT64_MAX - 1,
                                        INT64_MIN + 1, INT64_MAX - 2147483647, INT64_MIN + 2147483648LL};
    std::mt19937_64 random(7);
    for (int i = 0; i < 200; ++i)
        values.push_back(static_cast<std::int64_t>(random()));
    for (std::int64_t total : values) {
        for (std::int64_t v : values) {
            const bool fits = v > 0 ? total <= INT64_MAX - v : total >= INT64_MIN - v;
            const auto wrapped = static_cast<std::int64_t>(static_cast<std::uint64_t>(total) + static_cast<std::uint64_t>(v));
            std::int64_t sum = total;
            ASSERT_EQ(kit::add_checked(sum, v), fits) << total << " + " << v;
            ASSERT_EQ(sum, fits ? wrapped : total) << total << " + " << v;
        }
    }
}

}  // namespace
