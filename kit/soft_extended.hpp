// The extended format in software, for platforms whose long double is something else:
// a 64-bit significand, rounded to nearest with ties to even, exactly as the hardware
// format rounds. Every operation computes its exact result as a 128-bit significand plus
// a sticky bit for anything below, and ends in the one rounding routine, round_to_64().
//
// Only what the programs can produce is covered: finite values whose exponents stay far
// inside the hardware range. Infinities, NaNs and division by zero are refused by assertion.
#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>

namespace kit {

class SoftExtended {
public:
    SoftExtended(std::int32_t v) : SoftExtended(static_cast<std::int64_t>(v)) {}
    SoftExtended(std::int64_t v)
        : neg_(v < 0), sig_(v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v))
    {
        normalize();
    }
    SoftExtended(float v) { unpack<24, 8>(bit_cast<std::uint32_t>(v)); }
    SoftExtended(double v) { unpack<53, 11>(bit_cast<std::uint64_t>(v)); }

    friend SoftExtended operator+(SoftExtended a, SoftExtended b) { return add(a, b); }
    friend SoftExtended operator*(SoftExtended a, SoftExtended b) { return multiply(a, b); }
    friend SoftExtended operator/(SoftExtended a, SoftExtended b) { return divide(a, b); }

    float to_float() const { return bit_cast<float>(static_cast<std::uint32_t>(pack<24, 8>())); }
    double to_double() const { return bit_cast<double>(pack<53, 11>()); }

    // The value (-1)^negative * significand * 2^exponent, where a non-zero significand has
    // its top bit set; for tests.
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
    struct U128 {
        std::uint64_t hi, lo;
    };

    SoftExtended() = default;

    // The same bits seen as another type of the same size: a float as its encoding and back.
    template <class To, class From>
    static To bit_cast(From from)
    {
        static_assert(sizeof(To) == sizeof(From), "sizes differ");
        To to;
        std::memcpy(&to, &from, sizeof to);
        return to;
    }

    static int leading_zeros(std::uint64_t x)
    {
        assert(x != 0);
        int n = 0;
        for (int step = 32; step > 0; step /= 2)
            if ((x >> (64 - step)) == 0) {
                x <<= step;
                n += step;
            }
        return n;
    }

    void normalize()
    {
        if (sig_ == 0) {
            exp_ = 0;
            return;
        }
        const int z = leading_zeros(sig_);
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

    static U128 multiply_64(std::uint64_t a, std::uint64_t b)
    {
        const std::uint64_t a0 = a & 0xffffffffu, a1 = a >> 32, b0 = b & 0xffffffffu, b1 = b >> 32;
        const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
        const std::uint64_t middle = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
        return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xffffffffu)};
    }

    // The one rounding routine: the exact value (-1)^neg * (m + f) * 2^exp, where m is a 128-bit
    // significand with its top bit set, and 0 <= f < 1 with f > 0 exactly when `sticky`.
    static SoftExtended round_to_64(bool neg, std::int32_t exp, U128 m, bool sticky)
    {
        assert((m.hi >> 63) != 0);
        SoftExtended r;
        r.neg_ = neg;
        r.sig_ = m.hi;
        r.exp_ = exp + 64;
        const bool round = (m.lo >> 63) != 0;
        sticky = sticky || (m.lo << 1) != 0;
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
        if (b.exp_ > a.exp_ || (b.exp_ == a.exp_ && b.sig_ > a.sig_)) {
            const SoftExtended t = a;
            a = b;
            b = t;
        }
        const int shift = a.exp_ - b.exp_;  // b's 128-bit significand moves right this far
        U128 y{0, 0};
        bool sticky = false;
        if (shift == 0) {
            y = {b.sig_, 0};
        } else if (shift < 64) {
            y = {b.sig_ >> shift, b.sig_ << (64 - shift)};
        } else if (shift == 64) {
            y = {0, b.sig_};
        } else if (shift < 128) {
            y = {0, b.sig_ >> (shift - 64)};
            sticky = (b.sig_ << (128 - shift)) != 0;
        } else {
            sticky = true;
        }
        std::int32_t exp = a.exp_ - 64;
        U128 m{a.sig_, 0};
        if (a.neg_ == b.neg_) {
            m.lo = y.lo;  // m.lo was 0
            const std::uint64_t hi = m.hi + y.hi;
            const bool carry = hi < m.hi;
            m.hi = hi;
            if (carry) {
                sticky = sticky || (m.lo & 1) != 0;
                m.lo = (m.lo >> 1) | (m.hi << 63);
                m.hi = (m.hi >> 1) | (std::uint64_t{1} << 63);
                ++exp;
            }
        } else {
            // A true y above its truncation, y + f, leaves m - y - 1 plus 1 - f, still sticky.
            const std::uint64_t borrow_in = sticky ? 1 : 0;
            const std::uint64_t lo = 0 - y.lo - borrow_in;
            const bool borrow = y.lo != 0 || borrow_in != 0;
            m.hi = m.hi - y.hi - (borrow ? 1 : 0);
            m.lo = lo;
            if (m.hi == 0 && m.lo == 0)
                return zero(false);  // exact cancellation gives +0 when rounding to nearest
            // Large cancellation happens only for shifts of 0 or 1, where nothing is sticky.
            while ((m.hi >> 63) == 0) {
                m.hi = (m.hi << 1) | (m.lo >> 63);
                m.lo <<= 1;
                --exp;
            }
        }
        return round_to_64(a.neg_, exp, m, sticky);
    }

    static SoftExtended multiply(SoftExtended a, SoftExtended b)
    {
        const bool neg = a.neg_ != b.neg_;
        if (a.sig_ == 0 || b.sig_ == 0)
            return zero(neg);
        U128 m = multiply_64(a.sig_, b.sig_);
        std::int32_t exp = a.exp_ + b.exp_;
        if ((m.hi >> 63) == 0) {
            m.hi = (m.hi << 1) | (m.lo >> 63);
            m.lo <<= 1;
            --exp;
        }
        return round_to_64(neg, exp, m, false);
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
        U128 q{0, 0};
        for (int i = 0; i < 128; ++i) {
            const bool bit = over || r >= b.sig_;
            if (bit)
                r -= b.sig_;
            q.hi = (q.hi << 1) | (q.lo >> 63);
            q.lo = (q.lo << 1) | (bit ? 1 : 0);
            over = (r >> 63) != 0;
            r <<= 1;
        }
        // Now q = floor(dividend * 2^127 / b.sig_) with its top bit set.
        const bool sticky = r != 0 || over;
        return round_to_64(neg, exp, q, sticky);
    }

    bool neg_ = false;
    std::int32_t exp_ = 0;
    std::uint64_t sig_ = 0;
};

}  // namespace kit
