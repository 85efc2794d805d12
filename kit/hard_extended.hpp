// The extended format of the hardware, where long double has a 64-bit significand
// (LDBL_MANT_DIG == 64: the x87 format of x86-64 and x86, under Linux, the BSDs and MinGW-w64,
// and any other target whose long double is that wide), unless KIT_FORCE_SOFT_EXTENDED asks
// for the software format everywhere. On the x87 it relies on the control word as the process
// starts: precision control set to extended precision (a 64-bit significand; the Linux
// default, and MinGW-w64's), not to double, and rounding to nearest. The test
// FloatEnvironment.X87PrecisionControlIsExtended (tests/float_environment_test.cpp) checks
// both. On a 32-bit x87, whose float and double arithmetic keeps the extended format in its
// registers, to_float() and to_double() round through a store (rounded() below); every
// float and double result elsewhere, tests included, must be rounded so too, by these or by a
// store.
#pragma once

#include <cfloat>
#include <cstdint>

#if LDBL_MANT_DIG == 64 && !defined(KIT_FORCE_SOFT_EXTENDED)
#define KIT_HARDWARE_EXTENDED 1
#endif

namespace kit {

// A float or double result rounded to its type. On a 32-bit x87 (FLT_EVAL_METHOD 2) float and
// double values live in 80-bit registers, and neither an operation nor a cast need round what
// stays in one: GCC 12 has no -fexcess-precision=standard for C++, and -mfpmath=sse is beyond
// the i686 baseline. A store to memory rounds, so the value goes through one. Elsewhere every
// result is rounded already, and this is the value itself (nothing that keeps the compiler from
// fusing across it, which -ffp-contract=off forbids).
template <class T>
T rounded(T v)
{
#if FLT_EVAL_METHOD != 0
    volatile T stored = v;
    return stored;
#else
    return v;
#endif
}

#ifdef KIT_HARDWARE_EXTENDED

class HardExtended {
public:
    HardExtended(std::int32_t v) : v_(v) {}
    HardExtended(std::int64_t v) : v_(static_cast<long double>(v)) {}
    HardExtended(float v) : v_(v) {}
    HardExtended(double v) : v_(v) {}

    friend HardExtended operator+(HardExtended a, HardExtended b) { return HardExtended(a.v_ + b.v_, hardware_result); }
    friend HardExtended operator*(HardExtended a, HardExtended b) { return HardExtended(a.v_ * b.v_, hardware_result); }
    friend HardExtended operator/(HardExtended a, HardExtended b) { return HardExtended(a.v_ / b.v_, hardware_result); }

    float to_float() const { return rounded(static_cast<float>(v_)); }
    double to_double() const { return rounded(static_cast<double>(v_)); }

private:
    // A result of the hardware's operators, already in the format. A tag keeps this apart
    // from the conversions above: the programs have no long double to bring in.
    enum HardwareResult { hardware_result };
    HardExtended(long double v, HardwareResult) : v_(v) {}

    long double v_;
};

#endif

}  // namespace kit
