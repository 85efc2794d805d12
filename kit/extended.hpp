// Real arithmetic with a 64-bit significand (the 80-bit extended format), rounded to
// nearest with ties to even. Values are rounded to float or double only where a program
// says so, with to_float() and to_double(); every conversion into the type is exact.
//
// Where long double has a 64-bit significand (LDBL_MANT_DIG == 64: the x87 format of x86-64
// and x86, under Linux, the BSDs and MinGW-w64, and any other target whose long double is
// that wide) the hardware computes; elsewhere, or with KIT_FORCE_SOFT_EXTENDED, an exact
// software implementation does. On the x87 the hardware path relies on the control word as
// the process starts: precision control set to extended precision (a 64-bit significand;
// the Linux default, and MinGW-w64's), not to double, and rounding to nearest. The test
// FloatEnvironment.X87PrecisionControlIsExtended (tests/float_environment_test.cpp) checks
// both. The build keeps every operation rounded on its own (-ffp-contract=off, see
// CMakeLists.txt), so that a target with a fused multiply-add for long double does not fuse.
#pragma once

#include <cfloat>
#include <cstdint>

#include "soft_extended.hpp"

#if LDBL_MANT_DIG == 64 && !defined(KIT_FORCE_SOFT_EXTENDED)
#define KIT_HARDWARE_EXTENDED 1
#endif

namespace kit {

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

    float to_float() const { return static_cast<float>(v_); }
    double to_double() const { return static_cast<double>(v_); }

private:
    // A result of the hardware's operators, already in the format. A tag keeps this apart
    // from the conversions above: the programs have no long double to bring in.
    enum HardwareResult { hardware_result };
    HardExtended(long double v, HardwareResult) : v_(v) {}

    long double v_;
};

using Extended = HardExtended;

#else

using Extended = SoftExtended;

#endif

}  // namespace kit
