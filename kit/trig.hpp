// Sine and cosine of a float angle in radians, each the double nearest to the exact value
// (ties to even), with the signs of zero as IEEE gives them (sin(-0) is -0).
//
// The C libraries round sine and cosine differently from one another (and some of them off
// by many ulps near multiples of pi/2), so a printed digit would depend on the library
// linked. These are computed in integer arithmetic only, and so give the same bits on every
// platform. Every finite float argument has been checked against a multiple-precision
// reference; an infinity or a NaN gives a NaN.
#pragma once

namespace kit {

double sin(float x);
double cos(float x);

// What the error budget of the computation (trig.cpp) takes as measured over every finite
// float; tests/trig_exhaustive.cpp measures both again and fails where either stops being
// true.
namespace trig_measured {
// For every float x >= 1/2, x 2/pi lies at least 2^nearest_whole_log2 from a whole number.
inline constexpr int nearest_whole_log2 = -30;
// The results are off by less than 2^error_log2 of an ulp of the double; no exact sine or
// cosine comes that near to a midpoint between two doubles.
inline constexpr int error_log2 = -92;
}  // namespace trig_measured

}  // namespace kit
