// The software extended arithmetic against the hardware's, where the hardware has the format:
// random and edge operands for every operation, compared bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "kit/extended.hpp"

#ifdef KIT_HARDWARE_EXTENDED
#define ON_HARDWARE(name) name
#else
#define ON_HARDWARE(name) DISABLED_##name  // nothing to compare with here
#endif

namespace {

using kit::SoftExtended;

// Cases per operation: a million in CI (a seventeenth of that under an emulator);
// EXTENDED_DIFF_CASES asks for more.
long cases()
{
#ifdef KIT_TEST_SAMPLE_STRIDE
    constexpr long usual = 1000000 / KIT_TEST_SAMPLE_STRIDE;
#else
    constexpr long usual = 1000000;
#endif
    const char* n = std::getenv("EXTENDED_DIFF_CASES");
    return n != nullptr ? std::atol(n) : usual;
}

class Operands {
public:
    explicit Operands(std::uint64_t seed) : rng_(seed) {}

    std::uint64_t bits() { return rng_(); }
    int below(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }

    // A significand with its top bit set, from shapes that find rounding faults: random,
    // sparse (exact and tie results), runs of ones (carries), powers of two.
    std::uint64_t significand()
    {
        const std::uint64_t top = std::uint64_t{1} << 63;
        switch (below(8)) {
        case 0: return top;
        case 1: return ~std::uint64_t{0};
        case 2: return ~std::uint64_t{0} << below(64);  // ones down to some bit
        case 3: return top | (std::uint64_t{1} << below(63));
        case 4: return top | (bits() & bits() & bits() & bits());  // few bits set
        case 5: return top | (bits() >> below(64)) << below(11);
        default: return top | bits();
        }
    }

    SoftExtended value(int exponent_spread)
    {
        if (below(40) == 0)
            return SoftExtended::from_parts(below(2) == 0, 0, 0);
        return SoftExtended::from_parts(below(2) == 0, below(2 * exponent_spread + 1) - exponent_spread - 63, significand());
    }

    // A second operand near the first: opposite signs, nearby exponents, equal or close
    // significands, so that sums cancel and carry.
    SoftExtended partner(const SoftExtended& a)
    {
        if (a.significand() == 0 || below(3) == 0)
            return value(200);
        const int shift = below(4) == 0 ? below(140) : below(3);
        std::uint64_t sig = a.significand();
        switch (below(4)) {
        case 0: break;
        case 1: sig = sig + static_cast<std::uint64_t>(below(5)) - 2; break;
        case 2: sig = significand(); break;
        default: sig ^= std::uint64_t{1} << below(63); break;
        }
        sig |= std::uint64_t{1} << 63;
        const bool neg = below(2) == 0 ? !a.negative() : a.negative();
        return SoftExtended::from_parts(neg, a.exponent() + (below(2) == 0 ? shift : -shift), sig);
    }

private:
    std::mt19937_64 rng_;
};

long double hard(const SoftExtended& v)
{
    const long double m = std::ldexp(static_cast<long double>(v.significand()), v.exponent());
    return v.negative() ? -m : m;
}

bool same(long double a, long double b) { return a == b && std::signbit(a) == std::signbit(b); }
bool same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string show(const SoftExtended& v)
{
    std::string text(1, v.negative() ? '-' : '+');
    text += std::to_string(v.significand());
    text += "*2^";
    text += std::to_string(v.exponent());
    return text;
}

TEST(ExtendedAgainstHardware, ON_HARDWARE(Arithmetic))
{
    Operands gen(1);
    const long n = cases();
    long wrong = 0;
    for (long i = 0; i < n && wrong < 10; ++i) {
        const SoftExtended a = gen.value(300), b = gen.partner(a);
        const long double ha = hard(a), hb = hard(b);
        const auto check = [&](const char* op, const SoftExtended& soft, long double want) {
            if (!same(hard(soft), want)) {
                ++wrong;
                ADD_FAILURE() << show(a) << " " << op << " " << show(b) << " gives " << show(soft);
            }
        };
        check("+", a + b, ha + hb);
        check("*", a * b, ha * hb);
        if (b.significand() != 0)
            check("/", a / b, ha / hb);
    }
}

TEST(ExtendedAgainstHardware, ON_HARDWARE(RoundingToFloatAndDouble))
{
    Operands gen(2);
    const long n = cases();
    long wrong = 0;
    for (long i = 0; i < n && wrong < 10; ++i) {
        // Around the whole float range, subnormals and overflow included, then the double range.
        const SoftExtended f = gen.value(170), d = gen.value(1100);
        if (!same(f.to_float(), kit::rounded(static_cast<float>(hard(f))))) {
            ++wrong;
            ADD_FAILURE() << show(f) << " to float";
        }
        if (!same(d.to_double(), kit::rounded(static_cast<double>(hard(d))))) {
            ++wrong;
            ADD_FAILURE() << show(d) << " to double";
        }
    }
}

TEST(ExtendedAgainstHardware, ON_HARDWARE(ConversionsIn))
{
    Operands gen(3);
    const long n = cases();
    long wrong = 0;
    for (long i = 0; i < n && wrong < 10; ++i) {
        std::uint64_t b = gen.bits();
        if (gen.below(4) == 0)
            b &= 0x800fffffffffffffu;  // zeros and subnormals
        double d;
        std::memcpy(&d, &b, sizeof d);
        const auto b32 = static_cast<std::uint32_t>(gen.below(4) == 0 ? b & 0x807fffffu : b);
        float f;
        std::memcpy(&f, &b32, sizeof f);
        const auto i64 = static_cast<std::int64_t>(gen.bits() >> gen.below(64));
        const auto i32 = static_cast<std::int32_t>(static_cast<std::uint32_t>(gen.bits()));
        bool ok = true;
        if (std::isfinite(d))
            ok = ok && same(hard(SoftExtended(d)), static_cast<long double>(d));
        if (std::isfinite(f))
            ok = ok && same(hard(SoftExtended(f)), static_cast<long double>(f));
        ok = ok && same(hard(SoftExtended(i64)), static_cast<long double>(i64));
        if (i64 != INT64_MIN)
            ok = ok && same(hard(SoftExtended(-i64)), static_cast<long double>(-i64));
        ok = ok && same(hard(SoftExtended(i32)), static_cast<long double>(i32));
        if (!ok) {
            ++wrong;
            ADD_FAILURE() << "bits " << b << ", " << b32 << ", ints " << i64 << ", " << i32;
        }
    }
    EXPECT_TRUE(same(hard(SoftExtended(INT64_MIN)), -0x1p63L));
    EXPECT_TRUE(same(hard(SoftExtended(INT32_MIN)), -0x1p31L));
    EXPECT_TRUE(same(hard(SoftExtended(-0.0)), -0.0L));
    EXPECT_TRUE(same(hard(SoftExtended(-0.0f)), -0.0L));
}

}  // namespace
