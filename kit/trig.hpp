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

}  // namespace kit
