"""An exact model of the trajectory table, independent of the program's code.

Every value is an exact rational; each operation is rounded to a significand of
`bits` bits (64 for the extended format), ties to even, and a stored value to
float (24 bits). Zeros carry their sign as IEEE arithmetic gives it. Sine and
cosine are the exact values correctly rounded to double (mpmath, 256 bits, then
one rounding to 53 bits), whatever this machine's C library gives.
"""
import math
import struct
from fractions import Fraction

import mpmath


class Real:
    __slots__ = ("q", "neg_zero")

    def __init__(self, q, neg_zero=False):
        self.q = Fraction(q)
        self.neg_zero = neg_zero and self.q == 0

    @staticmethod
    def of_float(x):
        return Real(Fraction(x), x == 0 and math.copysign(1, x) < 0)

    def negative(self):
        return self.q < 0 or self.neg_zero

    def to_python_float(self):
        return -0.0 if self.neg_zero else float(self.q)  # exact: q fits in a double


def round_significand(q, bits):
    """q rounded to `bits` significant bits, to nearest, ties to even."""
    if q == 0:
        return q
    sign = -1 if q < 0 else 1
    a = abs(q)
    e = a.numerator.bit_length() - a.denominator.bit_length()
    if Fraction(2) ** e > a:
        e -= 1
    scale = Fraction(2) ** (bits - 1 - e)  # a * scale lies in [2^(bits-1), 2^bits)
    x = a * scale
    n, r = divmod(x.numerator, x.denominator)
    twice = 2 * r
    if twice > x.denominator or (twice == x.denominator and n % 2 == 1):
        n += 1
    return sign * n / scale


def sin_cos(angle):
    """sin and cos of a double, each correctly rounded to double. 256 bits put the value
    far nearer than any float argument's sine or cosine comes to a midpoint between
    two doubles (2^-32.95 of an ulp), so the second rounding is the one of the exact value."""
    if angle == 0:
        return Real.of_float(angle), Real(1)
    with mpmath.workprec(256):
        x = mpmath.mpf(angle)
        return tuple(Real(round_significand(exact(v), 53)) for v in (mpmath.sin(x), mpmath.cos(x)))


def exact(v):
    """The value of an mpmath number as a fraction (its mantissa carries no sign)."""
    q = Fraction(v.man) * Fraction(2) ** v.exp
    return -q if v < 0 else q


def rounded(q, bits, neg_zero):
    return Real(round_significand(q, bits), neg_zero)


def mul(a, b, bits):
    q = a.q * b.q
    return rounded(q, bits, q == 0 and a.negative() != b.negative())


def div(a, b, bits):
    q = a.q / b.q
    return rounded(q, bits, q == 0 and a.negative() != b.negative())


def add(a, b, bits):
    q = a.q + b.q
    return rounded(q, bits, q == 0 and a.neg_zero and b.neg_zero)


def to_float(a):
    return rounded(a.q, 24, a.neg_zero)


def table(alfa, V0, bits=64):
    """The program's standard output for the input "alfa V0"."""
    pi, half_turn = Real(Fraction(3.141592)), Real(180)
    dt, minus_half_g = Real(Fraction(0.1)), Real(Fraction(-4.905))
    alfaR = to_float(div(mul(Real(alfa), pi, bits), half_turn, bits))
    sin, cos = sin_cos(alfaR.to_python_float())
    V0x = to_float(mul(cos, Real(V0), bits))
    V0y = to_float(mul(sin, Real(V0), bits))

    def row(t, h, s):
        return "T=%.2f s, Vyska=%.2f m, Vzdalenost = %.2f m.\n" % (
            t.to_python_float(), h.to_python_float(), s.to_python_float())

    t = Real(0)
    out = ["Zadej uhel hodu:Zadej pocatecni rychlost.", row(t, Real(0), Real(0))]
    while True:
        t = to_float(add(t, dt, bits))
        h = to_float(add(mul(V0y, t, bits), mul(mul(t, minus_half_g, bits), t, bits), bits))
        s = to_float(mul(V0x, t, bits))
        out.append(row(t, h, s))
        if not h.q > 0:
            return "".join(out)


if __name__ == "__main__":
    import sys
    sys.stdout.write(table(int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]) if len(sys.argv) > 3 else 64))
