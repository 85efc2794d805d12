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
// found by the exhaustive check, with the distance from it; then the float that comes
// nearest to a multiple of pi/2 (x 2/pi is 2^-29.86 from a whole number). The expected
// results are MPFR's, confirmed with mpmath at 400 bits.
struct Hard {
    bool sine;
    std::uint32_t x;
    Bits expected;
};

const Hard hardest[] = {
    {true, 0x35a80000, 0x3eb4fffffffff9f9},   // 2^-32.95 ulp
    {true, 0x35d80000, 0x3ebafffffffff330},   // 2^-31.13 ulp
    {true, 0x65e1f05f, 0xbfec60b5be1dc32b},   // 2^-29.85 ulp
    {true, 0x58a89647, 0x3fefea2ae584d503},   // 2^-29.68 ulp
    {true, 0x5dd2aa75, 0xbfefe81b7c6282bf},   // 2^-29.45 ulp
    {true, 0x5b86898e, 0x3fcd7907f8f17565},   // 2^-29.27 ulp
    {true, 0x533d5235, 0x3febec367d16e965},   // 2^-29.07 ulp
    {true, 0x49c85134, 0x3fc256c7018ecd46},   // 2^-29.05 ulp
    {true, 0x6cdee223, 0xbfefa62d875af8e6},   // 2^-28.95 ulp
    {true, 0x3dd20a78, 0x3fba35882d12bf82},   // 2^-28.94 ulp
    {true, 0x42c1f1e5, 0x3fd9eaab31f7aabf},   // 2^-28.67 ulp
    {true, 0x3df953c4, 0x3fbf16c6ed8f4f10},   // 2^-28.47 ulp
    {true, 0x407e5c91, 0xbfe7aca12850b933},   // 2^-28.05 ulp
    {true, 0x76588e47, 0x3fe7ecf6e0c561a0},   // 2^-27.97 ulp
    {true, 0x42283d91, 0xbfee0b770252a51b},   // 2^-27.40 ulp
    {true, 0x407720e0, 0xbfe51860fc5c570a},   // 2^-27.34 ulp
    {true, 0x7172d01b, 0xbfe00bbd8bce40c0},   // 2^-26.94 ulp
    {true, 0x39eab2a4, 0x3f3d56546f8fb51b},   // 2^-26.92 ulp
    {true, 0x5d59d29c, 0xbfdbb75f1f369e84},   // 2^-26.90 ulp
    {true, 0x344e0e8e, 0x3e89c1d1bfffffd4},   // 2^-26.89 ulp
    {true, 0x3faf184d, 0x3fef58018962982a},   // 2^-26.86 ulp
    {true, 0x3e5f898f, 0x3fcbb884516b1658},   // 2^-26.76 ulp
    {true, 0x479dcaae, 0x3fc4bbb6009550f3},   // 2^-26.73 ulp
    {true, 0x3b1e4fa1, 0x3f63c9f2dd1c95c1},   // 2^-26.72 ulp
    {false, 0x3f20ea0c, 0x3fe9e2400180659e},  // 2^-32.01 ulp
    {false, 0x7343cfa2, 0xbfef685e58ec0d2d},  // 2^-29.97 ulp
    {false, 0x6e89493a, 0x3fef0467c9dcf6f9},  // 2^-29.84 ulp
    {false, 0x4d024902, 0xbfe09b460248cff2},  // 2^-29.67 ulp
    {false, 0x4ff34893, 0x3fef83ac1e370eb4},  // 2^-29.41 ulp
    {false, 0x3446e079, 0x3fefffffffffff66},  // 2^-29.23 ulp
    {false, 0x4e9340bb, 0xbfda610b73db0346},  // 2^-28.98 ulp
    {false, 0x72461f7f, 0xbfe04052d02c01a9},  // 2^-28.32 ulp
    {false, 0x59a20a38, 0x3fe0dd467a5b4cd4},  // 2^-28.03 ulp
    {false, 0x4a971d27, 0xbfee903ed9e3e5a8},  // 2^-28.02 ulp
    {false, 0x5a1346bc, 0x3fefd9e770da8ca1},  // 2^-27.58 ulp
    {false, 0x6f1eb3d9, 0x3fe0366a3507f7a1},  // 2^-27.47 ulp
    {false, 0x5dd26ae1, 0xbfc7ed88e8a1790e},  // 2^-27.32 ulp
    {false, 0x5e86d6a6, 0xbfc277cb7cac5363},  // 2^-27.32 ulp
    {false, 0x33624630, 0x3feffffffffffff4},  // 2^-27.22 ulp
    {false, 0x38dca0d5, 0x3feffffffd076cb3},  // 2^-27.21 ulp
    {false, 0x5bae6f2f, 0x3fe4d693379850ad},  // 2^-27.03 ulp
    {false, 0x6a333ffe, 0xbfefd18cd1803379},  // 2^-26.89 ulp
    {false, 0x4a2a6c33, 0x3fd845ff9e2fad5d},  // 2^-26.87 ulp
    {false, 0x77dda8f7, 0xbfed4cc61bb6ad27},  // 2^-26.83 ulp
    {false, 0x7dc06c6a, 0x3fd780dc5667bc2e},  // 2^-26.77 ulp
    {false, 0x6353d71c, 0x3fe30772f1286e22},  // 2^-26.76 ulp
    {false, 0x6d05674a, 0xbfe625bbf4199190},  // 2^-26.75 ulp
    {false, 0x7f19ec9c, 0x3fc2c089b5a7fccc},  // 2^-26.74 ulp
    {true, 0x6f79be45, 0x3ff0000000000000},
    {false, 0x6f79be45, 0xbe1bbdd52a58eafb},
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
