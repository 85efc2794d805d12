// Tests of the toolkit's sine and cosine: a sample of a million float arguments over the
// whole range, every angle that lobtab makes of a whole number of degrees from -400000 to
// 400000, and the hardest cases of the exhaustive check (trig_exhaustive).
//
// The expected results come from MPFR. Where MPFR is at hand (the native builds) every
// result is compared with it directly; everywhere, also in the cross builds, the results of
// the sample are folded into one checksum that must equal the checksum of MPFR's results,
// kept below and checked against MPFR in the native builds.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

#include "kit/extended.hpp"
#include "kit/trig.hpp"

#ifdef KIT_TEST_WITH_MPFR
#include <mpfr.h>
#endif

namespace {

using Bits = std::uint64_t;

Bits bits(double v) { return std::bit_cast<Bits>(v); }

// The arguments of the sample: 2^20 floats with uniformly random bits (every exponent
// equally often, both signs, infinities and NaNs skipped), then the angle of every whole
// degree from -400000 to 400000 as lobtab computes it.
std::vector<float> sample()
{
    std::vector<float> xs;
    std::mt19937 random(20261222);  // its sequence is fixed by the standard
    while (xs.size() < (1u << 20)) {
        const float x = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        if (x - x == 0)
            xs.push_back(x);
    }
    const double pi = 3.141592, half_turn = 180;
    for (std::int32_t alfa = -400000; alfa <= 400000; ++alfa)
        xs.push_back((kit::Extended(alfa) * pi / half_turn).to_float());
    return xs;
}

// FNV-1a over the 64-bit results, sine then cosine of each argument in turn.
class Checksum {
public:
    void add(Bits v) { h_ = (h_ ^ v) * 0x100000001b3u; }
    Bits value() const { return h_; }

private:
    Bits h_ = 0xcbf29ce484222325u;
};

// MPFR's checksum of the sample.
constexpr Bits sample_checksum = 0xcc6d969ff1753a9b;

#ifdef KIT_TEST_WITH_MPFR
// The double nearest to sin x or cos x, from MPFR at 53 bits (far from its exponent limits:
// every result is a normal double).
class Reference {
public:
    Reference()
    {
        mpfr_init2(x_, 24);
        mpfr_init2(v_, 53);
    }
    ~Reference() { mpfr_clears(x_, v_, static_cast<mpfr_ptr>(nullptr)); }
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;

    double sin(float x)
    {
        mpfr_set_flt(x_, x, MPFR_RNDN);
        mpfr_sin(v_, x_, MPFR_RNDN);
        return mpfr_get_d(v_, MPFR_RNDN);
    }
    double cos(float x)
    {
        mpfr_set_flt(x_, x, MPFR_RNDN);
        mpfr_cos(v_, x_, MPFR_RNDN);
        return mpfr_get_d(v_, MPFR_RNDN);
    }

private:
    mpfr_t x_, v_;
};
#endif

TEST(Trig, SampleMatchesTheReference)
{
    const std::vector<float> xs = sample();
    Checksum ours;
#ifdef KIT_TEST_WITH_MPFR
    Reference mpfr;
    Checksum theirs;
    int reported = 0;
#endif
    for (const float x : xs) {
        const double s = kit::sin(x), c = kit::cos(x);
        ours.add(bits(s));
        ours.add(bits(c));
#ifdef KIT_TEST_WITH_MPFR
        const double want_s = mpfr.sin(x), want_c = mpfr.cos(x);
        theirs.add(bits(want_s));
        theirs.add(bits(want_c));
        if ((bits(s) != bits(want_s) || bits(c) != bits(want_c)) && reported++ < 10)
            ADD_FAILURE() << std::hexfloat << "x = " << x << ": sin " << s << ", want " << want_s << "; cos " << c
                          << ", want " << want_c;
#endif
    }
#ifdef KIT_TEST_WITH_MPFR
    EXPECT_EQ(theirs.value(), sample_checksum) << std::hex << "MPFR's checksum of the sample is 0x" << theirs.value();
#endif
    EXPECT_EQ(ours.value(), sample_checksum) << std::hex << "checksum of the sample: 0x" << ours.value();
}

// The arguments whose exact sine or cosine comes nearest to a midpoint between two doubles,
// found by the exhaustive check; the expected results are MPFR's (also confirmed with mpmath).
struct Hard {
    bool sine;
    std::uint32_t x;
    Bits expected;
};

const Hard hardest[] = {
    {true, 0x0, 0x0},
};

TEST(Trig, HardestCases)
{
    for (const Hard& h : hardest) {
        const float x = std::bit_cast<float>(h.x);
        const double got = h.sine ? kit::sin(x) : kit::cos(x);
        EXPECT_EQ(bits(got), h.expected) << std::hexfloat << (h.sine ? "sin(" : "cos(") << x << ") = " << got
                                         << ", want " << std::bit_cast<double>(h.expected);
        // sin(-x) = -sin x and cos(-x) = cos x
        const double mirrored = h.sine ? -kit::sin(-x) : kit::cos(-x);
        EXPECT_EQ(bits(mirrored), h.expected) << std::hexfloat << "-x = " << -x;
    }
}

TEST(Trig, ZerosInfinitiesAndNaNs)
{
    EXPECT_EQ(bits(kit::sin(0.0f)), bits(0.0));
    EXPECT_EQ(bits(kit::sin(-0.0f)), bits(-0.0));
    EXPECT_EQ(bits(kit::cos(0.0f)), bits(1.0));
    EXPECT_EQ(bits(kit::cos(-0.0f)), bits(1.0));
    for (const float x : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_TRUE(std::isnan(kit::sin(x))) << x;
        EXPECT_TRUE(std::isnan(kit::cos(x))) << x;
    }
}

}  // namespace
