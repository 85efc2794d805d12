// The software extended arithmetic's 128-bit product against the compiler's own 128-bit
// arithmetic. (Its operations are checked against the hardware in extended_diff_test.cpp; the
// powers of ten of bits.hpp check themselves when built.)
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "kit/soft_extended.hpp"

namespace {

#ifdef __SIZEOF_INT128__
__extension__ typedef unsigned __int128 Product;

TEST(FullProduct, MatchesTheCompilersWideArithmetic)
{
    const std::uint64_t ones = ~std::uint64_t{0}, low = 0xffffffffu;
    // Where the middle sum of the halves carries most: all ones, and the halves' edges.
    const std::uint64_t edges[] = {0, 1, 2, low, low + 1, ones, ones - 1, ones << 32, std::uint64_t{1} << 63, 0x8000000080000000u};
    std::mt19937_64 rng(5);
    long wrong = 0;
    const auto check = [&](std::uint64_t a, std::uint64_t b) {
        const kit::U128 got = kit::full_product(a, b);
        const Product want = static_cast<Product>(a) * b;
        if (got.hi != static_cast<std::uint64_t>(want >> 64) || got.lo != static_cast<std::uint64_t>(want)) {
            ++wrong;
            ADD_FAILURE() << a << " * " << b;
        }
    };
    for (const std::uint64_t a : edges)
        for (const std::uint64_t b : edges)
            check(a, b);
    for (int i = 0; i < 1000000 && wrong < 10; ++i)
        check(rng() >> (rng() % 64), rng() | (i % 2 == 0 ? ones << 40 : 0));
}
#endif

}  // namespace
