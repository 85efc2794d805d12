// The expression nodes of kit/expression.hpp against the software extended arithmetic (the
// exact model) everywhere and the hardware's where it has the format, bit for bit: the three
// shapes that take the checked double paths of kit/float_of.hpp, on the rows of a million-row
// sample of lobtab's tables, on random operands over wide ranges and on the cases made to be
// hard (sums that land on a float midpoint, heights near the ground); expressions of other
// shapes, which must take the exact path; and the error bound that the quick height rests on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include "kit/extended.hpp"
#include "kit/trig.hpp"

#ifdef KIT_QUICK_FLOAT_OF

namespace {

using kit::SoftExtended;

#ifdef KIT_TEST_SAMPLE_STRIDE
constexpr long sample_stride = KIT_TEST_SAMPLE_STRIDE;  // under an emulator
#else
constexpr long sample_stride = 1;
#endif

bool same(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The ways of making an Extended value: the expression nodes, and the arithmetics they must
// agree with.
const auto nodes = [](auto v) { return kit::expression::Extended(v); };
const auto soft = [](auto v) { return SoftExtended(v); };
#ifdef KIT_HARDWARE_EXTENDED
const auto hard = [](auto v) { return kit::HardExtended(v); };
#endif

// An expression f(E), written once with E for Extended, through the nodes against the
// software format and the hardware: empty where they agree, else what each gave.
template <class F>
std::string disagreement(F f)
{
    const float got = f(nodes);
    const float want[] = {f(soft),
#ifdef KIT_HARDWARE_EXTENDED
                          f(hard)
#endif
    };
    for (const float w : want) {
        if (!same(got, w)) {
            std::ostringstream message;
            message << std::hexfloat << "the nodes give " << got << ", the software format " << want[0];
#ifdef KIT_HARDWARE_EXTENDED
            message << ", the hardware " << want[1];
#endif
            return message.str();
        }
    }
    return {};
}

// The three shapes of lobtab's rows on one set of operands; false where the nodes disagree,
// with a failure reported.
bool check(float a, double b, float t, double c)
{
    const std::string wrong[] = {disagreement([&](auto E) { return (E(a) + b).to_float(); }),
                                 disagreement([&](auto E) { return (E(a) * t).to_float(); }),
                                 disagreement([&](auto E) { return (E(a) * t + E(t) * c * t).to_float(); })};
    for (int i = 0; i < 3; ++i) {
        if (!wrong[i].empty()) {
            ADD_FAILURE() << std::hexfloat << "a " << a << ", b " << b << ", t " << t << ", c " << c << ": shape " << i
                          << ": " << wrong[i];
            return false;
        }
    }
    return true;
}

float float_of(std::uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Every row of tables for random angles and speeds, a million rows in all, as lobtab makes
// them (its constants, its start, its expressions), each row's three shapes checked.
TEST(ExpressionNodes, AgreeOnTheRowsOfTables)
{
    std::mt19937_64 rng(7);
    const double pi = 3.141592, half_turn = 180, dt = 0.1, minus_half_g = -4.905;
    long rows = 0, tables = 0;
    const long wanted = 1000000 / sample_stride;
    while (rows < wanted) {
        const auto alfa = static_cast<std::int32_t>(rng() % 721) - 360;
        const auto V0 = static_cast<std::int32_t>(std::exp2(static_cast<double>(rng() % 1700) / 100));  // to 2^17
        ++tables;
        const float alfaR = (kit::Extended(alfa) * pi / half_turn).to_float();
        const float V0x = (kit::Extended(kit::cos(alfaR)) * V0).to_float();
        const float V0y = (kit::Extended(kit::sin(alfaR)) * V0).to_float();
        float t = 0, h = 0;
        for (long row = 0; row < 200000 && rows < wanted; ++row, ++rows) {
            if (!check(t, dt, t, minus_half_g) || !check(V0y, dt, t, minus_half_g) || !check(V0x, dt, t, minus_half_g))
                return;
            using kit::expression::Extended;
            const float next = (Extended(t) + dt).to_float();
            if (next == t)
                break;
            t = next;
            h = (Extended(V0y) * t + Extended(t) * minus_half_g * t).to_float();
            if (!(h > 0))
                break;
        }
    }
    EXPECT_GT(tables, 50 / sample_stride);  // tables of many sizes, whole
}

// Random operands over wide ranges, and the hard cases: sums whose double lies on a float
// midpoint or next to one, so that rounding the exact sum to 64 bits first decides the
// float, and heights near zero, where b t and c t t nearly cancel.
TEST(ExpressionNodes, AgreeOnRandomAndHardOperands)
{
    std::mt19937_64 rng(8);
    const auto random_float = [&](int low, int high) {  // of an exponent from low to high
        const auto field = static_cast<std::uint32_t>(127 + low + static_cast<int>(rng() % static_cast<unsigned>(high - low + 1)));
        return float_of(static_cast<std::uint32_t>(rng() & 0x807fffff) | field << 23);
    };
    long on_midpoint = 0, near_ground = 0;
    for (long i = 0; i < 1000000 / sample_stride; ++i) {
        const float t = random_float(-20, 40);
        const double c = (rng() % 2 == 0 ? -4.905 : std::ldexp(static_cast<double>(rng() >> 11), -53 - static_cast<int>(rng() % 40))) *
                         (rng() % 2 == 0 ? 1 : -1);
        float a = random_float(-30, 60);
        double b = std::ldexp(static_cast<double>(rng() >> 11) * (rng() % 2 == 0 ? 1 : -1), static_cast<int>(rng() % 120) - 100);
        switch (i % 4) {
        case 0: break;
        case 1: {
            // b such that a + b lies on or near the midpoint above a float near a + b.
            const float f = static_cast<float>(static_cast<double>(a) + b);
            if (!std::isfinite(f))
                break;
            const double midpoint = (static_cast<double>(f) + static_cast<double>(std::nextafter(f, INFINITY))) / 2;
            b = midpoint - static_cast<double>(a);
            for (int k = static_cast<int>(rng() % 4); k > 0; --k)
                b = std::nextafter(b, rng() % 2 == 0 ? INFINITY : -INFINITY);
            const double d = static_cast<double>(a) + b;
            on_midpoint += d == midpoint ? 1 : 0;
            break;
        }
        default:
            // a, as b of the height, close to -c t: the height near zero.
            a = static_cast<float>(-c * static_cast<double>(t));
            for (int k = static_cast<int>(rng() % 4); k > 0; --k)
                a = std::nextafter(a, rng() % 2 == 0 ? INFINITY : -INFINITY);
            near_ground += std::fabs(static_cast<double>(a) * t + static_cast<double>(t) * c * t) < 1e-6 * std::fabs(static_cast<double>(a) * t) ? 1 : 0;
            break;
        }
        if (std::isfinite(a) && !check(a, b, t, c))
            return;
    }
    EXPECT_GT(on_midpoint, 10000 / sample_stride);
    EXPECT_GT(near_ground, 10000 / sample_stride);
}

// Expressions that are not one of the three shapes, or are the height's shape with operands
// it does not cover, take the exact path: cases where a double path would give another
// float, and random operands.
TEST(ExpressionNodes, OtherShapesAgree)
{
    // A float times an int32: a 55-bit product, whose double lies on a float midpoint where
    // the exact product is just above it.
    const float f = 0x1.fffffap-1f;
    const std::int32_t n = 1549096277;
    EXPECT_NE(static_cast<float>(static_cast<double>(f) * n), (SoftExtended(f) * n).to_float());
    EXPECT_EQ(disagreement([&](auto E) { return (E(f) * n).to_float(); }), "");
    // The height's shape with a time that differs in one place: b t + t c t would give b + c,
    // and each of these has another value.
    const float b = 3, one = 1, two = 2;
    const double c = -4.905;
    EXPECT_EQ(disagreement([&](auto E) { return (E(b) * two + E(one) * c * one).to_float(); }), "");
    EXPECT_EQ(disagreement([&](auto E) { return (E(b) * one + E(two) * c * one).to_float(); }), "");
    EXPECT_EQ(disagreement([&](auto E) { return (E(b) * one + E(one) * c * two).to_float(); }), "");
    EXPECT_EQ(disagreement([&](auto E) { return (E(b) * one + E(-0.0f) * c * one).to_float(); }), "");
    // A c beyond the range of the double path.
    for (const double big : {0x1p-700, -0x1p-700, 0x1p700, 0x1p-601, 0x1p601})
        EXPECT_EQ(disagreement([&](auto E) { return (E(b) * 0x1p-40f + E(0x1p-40f) * big * 0x1p-40f).to_float(); }), "")
            << big;

    std::mt19937_64 rng(10);
    for (long i = 0; i < 100000 / sample_stride; ++i) {
        const float t = float_of(static_cast<std::uint32_t>(rng() & 0x807fffff) | static_cast<std::uint32_t>(127 - 20 + rng() % 60) << 23);
        const float a = float_of(static_cast<std::uint32_t>(rng() & 0x807fffff) | static_cast<std::uint32_t>(127 - 20 + rng() % 60) << 23);
        const double d = std::ldexp(static_cast<double>(rng() >> 11) * (rng() % 2 == 0 ? 1 : -1), static_cast<int>(rng() % 80) - 90);
        const auto k = static_cast<std::int32_t>(rng());
        const std::string wrong[] = {disagreement([&](auto E) { return (E(t) * t * d).to_float(); }),
                                     disagreement([&](auto E) { return (E(a) * k).to_float(); }),
                                     disagreement([&](auto E) { return (E(d) * k).to_float(); }),
                                     disagreement([&](auto E) { return (E(d) + a).to_float(); }),
                                     disagreement([&](auto E) { return (E(a) + t).to_float(); }),
                                     disagreement([&](auto E) { return (E(a) / t).to_float(); }),
                                     disagreement([&](auto E) { return (E(a) * t + E(t) * d).to_float(); })};
        for (const std::string& w : wrong) {
            if (!w.empty()) {
                ADD_FAILURE() << std::hexfloat << "t " << t << ", a " << a << ", d " << d << ", k " << k << ": " << w;
                return;
            }
        }
    }
}

// A node holds its operands, not references to them: one kept after they are gone still
// has its value, to float and to double.
TEST(ExpressionNodes, KeepTheirOperands)
{
    const auto kept = [] {
        const float t = 0.1f, V0y = 3.3f;
        const double c = -4.905;
        return kit::expression::Extended(V0y) * t + kit::expression::Extended(t) * c * t;
    }();
    const SoftExtended want = SoftExtended(3.3f) * 0.1f + SoftExtended(0.1f) * -4.905 * 0.1f;
    EXPECT_TRUE(same(kept.to_float(), want.to_float()));
    EXPECT_EQ(kept.to_double(), want.to_double());
}

// The bound of float_of_quadratic, |d - X| < (2 + 2^(F - E + 2)) ulps of d, measured: d the
// double it computes and X the 64-bit result, on random operands and near the ground.
TEST(QuickFloatOf, QuadraticStaysWithinItsBound)
{
    std::mt19937_64 rng(9);
    double worst = 0;  // the largest |d - X| as a share of the bound
    for (long i = 0; i < 1000000 / sample_stride; ++i) {
        const float t = float_of(static_cast<std::uint32_t>(rng() & 0x7fffff) | static_cast<std::uint32_t>(127 - 4 + rng() % 26) << 23);
        const double c = -4.905;
        float b = float_of(static_cast<std::uint32_t>(rng() & 0x807fffff) | static_cast<std::uint32_t>(127 - 10 + rng() % 40) << 23);
        if (i % 2 == 0)
            b = static_cast<float>(-c * static_cast<double>(t)) * (1 + static_cast<float>(rng() % 64) * 0x1p-23f);
        const double d = static_cast<double>(b) * t + static_cast<double>(t) * c * t;
        const double ctt = static_cast<double>(t) * c * t;
        const SoftExtended X = SoftExtended(b) * t + SoftExtended(t) * c * t;
        if (d == 0)
            continue;
        // d - X is exact: X is within a small multiple of d, and both have at most 64 bits
        // at X's place.
        const double difference = (SoftExtended(d) + SoftExtended(-1.0) * X).to_double();
        int e, f;
        std::frexp(d, &e);
        std::frexp(ctt, &f);
        const double ulp = std::ldexp(1.0, e - 53);
        const double bound = (2 + std::ldexp(1.0, f - e + 2)) * ulp;
        const double share = std::fabs(difference) / bound;
        if (share > worst)
            worst = share;
    }
    std::printf("largest |d - X| measured: %.3f of the bound\n", worst);
    EXPECT_LT(worst, 1.0);
    EXPECT_GT(worst, 0.01);  // the bound is not so loose that the check says nothing
}

}  // namespace

#endif
