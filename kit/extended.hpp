// Real arithmetic with a 64-bit significand (the 80-bit extended format), rounded to
// nearest with ties to even. Values are rounded to float or double only where a program
// says so, with to_float() and to_double(); every conversion into the type is exact.
//
// The format is computed by the hardware where long double has it (hard_extended.hpp), and
// elsewhere, or with KIT_FORCE_SOFT_EXTENDED, by an exact software implementation
// (soft_extended.hpp). Where double arithmetic rounds every result to double (everywhere but
// on a 32-bit x87), Extended is the expression nodes of expression.hpp, which take a quicker
// way to the same bits in lobtab's rows, checked in double arithmetic, and compute everything
// else in the format, the hardware's where there is one: on x86-64 a value of the x87 comes
// to the SSE registers only through memory, and the checked double paths take less time than
// the x87 itself. On a 32-bit x87 Extended is the hardware's format alone. The build keeps
// every operation rounded on its own (-ffp-contract=off, see CMakeLists.txt), so that a
// target with a fused multiply-add for long double does not fuse.
#pragma once

#include "expression.hpp"
#include "hard_extended.hpp"
#include "soft_extended.hpp"

namespace kit {

#if defined(KIT_QUICK_FLOAT_OF)

using expression::Extended;

#elif defined(KIT_HARDWARE_EXTENDED)

using Extended = HardExtended;

#else

using Extended = SoftExtended;

#endif

}  // namespace kit
