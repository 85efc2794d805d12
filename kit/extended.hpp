// Real arithmetic with a 64-bit significand (the 80-bit extended format), rounded to
// nearest with ties to even. Values are rounded to float or double only where a program
// says so, with to_float() and to_double(); every conversion into the type is exact.
#pragma once

#include <cfloat>
#include <cstdint>

#if LDBL_MANT_DIG != 64
#error "long double is not the 80-bit extended format here; this platform is not supported yet"
#endif

namespace kit {

class Extended {
public:
    Extended(std::int32_t v) : v_(v) {}
    Extended(std::int64_t v) : v_(static_cast<long double>(v)) {}
    Extended(float v) : v_(v) {}
    Extended(double v) : v_(v) {}

    friend Extended operator+(Extended a, Extended b) { return Extended(a.v_ + b.v_, exact); }
    friend Extended operator*(Extended a, Extended b) { return Extended(a.v_ * b.v_, exact); }
    friend Extended operator/(Extended a, Extended b) { return Extended(a.v_ / b.v_, exact); }

    float to_float() const { return static_cast<float>(v_); }
    double to_double() const { return static_cast<double>(v_); }

private:
    enum Exact { exact };
    Extended(long double v, Exact) : v_(v) {}

    long double v_;
};

}  // namespace kit
