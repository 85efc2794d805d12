// The extended format in software, for platforms whose long double is something else:
// a 64-bit significand, rounded to nearest with ties to even, exactly as the hardware
// format rounds. Every operation computes its exact result as a 128-bit significand with
// the sticky bit folded in (see Unrounded below), and ends in the one rounding routine,
// round_to_64().
//
// Only what the programs can produce is covered: finite values whose exponents stay far
// inside the hardware range. Infinities, NaNs and division by zero are outside it: a build
// with assertions (without NDEBUG) stops at them, and a Release build, which has none, gives
// a wrong finite value: an infinity or a NaN comes in as the number its bits would make
// with the top exponent read as an ordinary one (the float infinity as 2^128), and a / 0
// is 2^(k - 62) for 2^k <= |a| < 2^(k + 1), signed as any quotient.
#pragma once

#include <bit>
#include <cassert>
#include <cstdint>
#include <utility>

namespace kit {

// An unsigned 128-bit integer as its two halves.
struct U128 {
    std::uint64_t hi, lo;
};

// The full product of two 64-bit integers, from four 32-bit ones; no carry is lost, since
// each sum below stays under 2^64.
inline U128 full_product(std::uint64_t a, std::uint64_t b)
{
    const std::uint64_t a0 = a & 0xffffffffu, a1 = a >> 32, b0 = b & 0xffffffffu, b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const std::uint64_t middle = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xffffffffu)};
}

class SoftExtended {
    // The value is (-1)^neg_ * sig_ * 2^exp_. A non-zero value has the top bit of sig_ set;
    // a zero has sig_ and exp_ both 0, and its sign in neg_.
    bool neg_ = false;
    std::int32_t exp_ = 0;
    std::uint64_t sig_ = 0;

public:
    SoftExtended(std::int32_t v) : SoftExtended(static_cast<std::int64_t>(v)) {}
    SoftExtended(std::int64_t v)
        : neg_(v < 0), sig_(v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v))
    {
        normalize();
    }
    SoftExtended(float v) { unpack<24, 8>(std::bit_cast<std::uint32_t>(v)); }
    SoftExtended(double v) { unpack<53, 11>(std::bit_cast<std::uint64_t>(v)); }

    friend SoftExtended operator+(SoftExtended a, SoftExtended b) { return add(a, b); }
    friend SoftExtended operator*(SoftExtended a, SoftExtended b) { return multiply(a, b); }
    friend SoftExtended operator/(SoftExtended a, SoftExtended b) { return divide(a, b); }

    float to_float() const { return std::bit_cast<float>(static_cast<std::uint32_t>(pack<24, 8>())); }
    double to_double() const { return std::bit_cast<double>(pack<53, 11>()); }

    // The value of the three parts above, and the parts of a value; for tests.
    static SoftExtended from_parts(bool negative, std::int32_t exponent, std::uint64_t significand)
    {
        assert(significand == 0 || (significand >> 63) != 0);
        SoftExtended r;
        r.neg_ = negative;
        r.exp_ = significand != 0 ? exponent : 0;
        r.sig_ = significand;
        return r;
    }
    bool negative() const { return neg_; }
    std::int32_t exponent() const { return exp_; }
    std::uint64_t significand() const { return sig_; }

private:
    // An exact result on its way to 64 bits is Unrounded: a 128-bit significand whose lowest
    // bit is also set where anything non-zero lies below it: the sticky bit, folded in. Its
    // other bits are those of the exact result rounded down. The rounding looks at the first
    // bit below the 64 it keeps and at whether any bit under that one is set, so it comes out
    // as from the exact result. Adding an Unrounded to, or subtracting it from, a 128-bit
    // number whose lowest bit is clear keeps all this true, and so does any shift that leaves
    // the folded bit under the rounding bit.
    using Unrounded = U128;

    SoftExtended() = default;

    void normalize()
    {
        if (sig_ == 0) {
            exp_ = 0;
            return;
        }
        const int z = std::countl_zero(sig_);
        sig_ <<= z;
        exp_ = -z;
    }

    // A binary interchange format with P significand bits (the hidden one included) and
    // W exponent bits.
    template <int P, int W, class Bits>
    void unpack(Bits bits)
    {
        constexpr int bias = (1 << (W - 1)) - 1;
        constexpr int total = P + W;  // the sign bit is the top one
        neg_ = (bits >> (total - 1)) != 0;
        const int field = static_cast<int>((bits >> (P - 1)) & ((1u << W) - 1));
        const std::uint64_t fraction = static_cast<std::uint64_t>(bits) & ((std::uint64_t{1} << (P - 1)) - 1);
        assert(field != (1 << W) - 1 && "not finite");
        sig_ = field != 0 ? fraction | std::uint64_t{1} << (P - 1) : fraction;
        normalize();
        // value = significand * 2^(max(field, 1) - bias - (P - 1))
        exp_ += (field != 0 ? field : 1) - bias - (P - 1);
    }

    // The value rounded to that format, as its bits in the low P + W bits.
    template <int P, int W>
    std::uint64_t pack() const
    {
        constexpr int bias = (1 << (W - 1)) - 1;
        constexpr int emin = 1 - bias;  // exponent of the smallest normal value
        constexpr std::uint64_t max_field = (1u << W) - 1;
        const std::uint64_t sign = static_cast<std::uint64_t>(neg_) << (P + W - 1);
        if (sig_ == 0)
            return sign;
        const int e = exp_ + 63;  // the value lies in [2^e, 2^(e+1))
        int drop = 64 - P;
        if (e < emin)
            drop += emin - e;  // a subnormal result keeps fewer bits
        std::uint64_t kept = 0;
        bool round = false, sticky = true;
        if (drop <= 64) {
            kept = drop == 64 ? 0 : sig_ >> drop;
            round = (sig_ >> (drop - 1) & 1) != 0;
            sticky = drop > 1 && (sig_ << (65 - drop)) != 0;
        }
        if (round && (sticky || (kept & 1) != 0))
            ++kept;
        // The hidden bit of kept adds one to the exponent field, and a carry out of the
        // significand another, so the fields need no case of their own.
        const std::uint64_t field_base = e < emin ? 0 : static_cast<std::uint64_t>(e + bias - 1);
        const std::uint64_t magnitude = (field_base << (P - 1)) + kept;
        if ((magnitude >> (P - 1)) >= max_field)  // beyond the largest finite value
            return sign | max_field << (P - 1);
        return sign | magnitude;
    }

    // sig * 2^-shift as an Unrounded whose high word is sig's place; sig is not zero.
    static Unrounded shift_right_jammed(std::uint64_t sig, int shift)
    {
        if (shift == 0)
            return {sig, 0};
        if (shift < 64)
            return {sig >> shift, sig << (64 - shift)};
        if (shift == 64)
            return {0, sig};
        if (shift < 128)
            return {0, (sig >> (shift - 64)) | ((sig << (128 - shift)) != 0 ? 1 : 0)};
        return {0, 1};
    }

    // m * 2^shift, for a shift from 0 to 127 that loses no bit that is set.
    static Unrounded shift_left(Unrounded m, int shift)
    {
        if (shift == 0)
            return m;
        if (shift < 64)
            return {(m.hi << shift) | (m.lo >> (64 - shift)), m.lo << shift};
        return {m.lo << (shift - 64), 0};
    }

    // The one rounding routine: the value (-1)^neg * m * 2^exp, where m is an Unrounded with
    // its top bit set.
    static SoftExtended round_to_64(bool neg, std::int32_t exp, Unrounded m)
    {
        assert((m.hi >> 63) != 0);
        SoftExtended r;
        r.neg_ = neg;
        r.sig_ = m.hi;
        r.exp_ = exp + 64;
        const bool round = (m.lo >> 63) != 0;
        const bool sticky = (m.lo << 1) != 0;
        if (round && (sticky || (r.sig_ & 1) != 0)) {
            if (++r.sig_ == 0) {  // carried into the next power of two
                r.sig_ = std::uint64_t{1} << 63;
                ++r.exp_;
            }
        }
        return r;
    }

    static SoftExtended zero(bool neg)
    {
        SoftExtended r;
        r.neg_ = neg;
        return r;
    }

    static SoftExtended add(SoftExtended a, SoftExtended b)
    {
        if (a.sig_ == 0)
            return b.sig_ != 0 ? b : zero(a.neg_ && b.neg_);
        if (b.sig_ == 0)
            return a;
        // a takes the larger magnitude.
        if (b.exp_ > a.exp_ || (b.exp_ == a.exp_ && b.sig_ > a.sig_))
            std::swap(a, b);
        // Both at a's place, a's significand in the high word and nothing in the low one.
        const Unrounded y = shift_right_jammed(b.sig_, a.exp_ - b.exp_);
        std::int32_t exp = a.exp_ - 64;
        Unrounded m;
        if (a.neg_ == b.neg_) {
            m = {a.sig_ + y.hi, y.lo};
            // Carried out: one place right. A carry needs y.hi, so a shift under 64, which
            // leaves the lowest bit clear; nothing is lost.
            if (m.hi < a.sig_) {
                m = {(m.hi >> 1) | (std::uint64_t{1} << 63), (m.lo >> 1) | (m.hi << 63)};
                ++exp;
            }
        } else {
            m = {a.sig_ - y.hi - (y.lo != 0 ? 1 : 0), 0 - y.lo};
            if (m.hi == 0 && m.lo == 0)
                return zero(false);  // exact cancellation gives +0 when rounding to nearest
            // y has a folded bit only where it was shifted by more than 64 places, and then the
            // difference moves at most one place left.
            const int z = m.hi != 0 ? std::countl_zero(m.hi) : 64 + std::countl_zero(m.lo);
            m = shift_left(m, z);
            exp -= z;
        }
        return round_to_64(a.neg_, exp, m);
    }

    static SoftExtended multiply(SoftExtended a, SoftExtended b)
    {
        const bool neg = a.neg_ != b.neg_;
        if (a.sig_ == 0 || b.sig_ == 0)
            return zero(neg);
        Unrounded m = full_product(a.sig_, b.sig_);
        std::int32_t exp = a.exp_ + b.exp_;
        if ((m.hi >> 63) == 0) {
            m = shift_left(m, 1);
            --exp;
        }
        return round_to_64(neg, exp, m);
    }

    static SoftExtended divide(SoftExtended a, SoftExtended b)
    {
        assert(b.sig_ != 0 && "division by zero");
        const bool neg = a.neg_ != b.neg_;
        if (a.sig_ == 0)
            return zero(neg);
        // The dividend's significand, doubled where it is below the divisor's, so that the
        // first quotient bit is 1; 128 quotient bits then come one at a time, and the
        // remainder makes the sticky bit.
        std::int32_t exp = a.exp_ - b.exp_ - 127;
        std::uint64_t r = a.sig_;
        bool over = false;  // the remainder's 65th bit
        if (r < b.sig_) {
            over = true;  // a.sig_ has its top bit set
            r <<= 1;
            --exp;
        }
        Unrounded q{0, 0};
        for (int i = 0; i < 128; ++i) {
            const bool bit = over || r >= b.sig_;
            if (bit)
                r -= b.sig_;
            q = {(q.hi << 1) | (q.lo >> 63), (q.lo << 1) | (bit ? 1 : 0)};
            over = (r >> 63) != 0;
            r <<= 1;
        }
        // Now q = floor(dividend * 2^127 / b.sig_) with its top bit set.
        if (r != 0 || over)
            q.lo |= 1;
        return round_to_64(neg, exp, q);
    }
};

}  // namespace kit
