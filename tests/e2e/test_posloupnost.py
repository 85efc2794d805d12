"""posloupnost: the three results, their rounding, long sequences, bad input."""
import itertools
import random

import pytest

import references
from cases import cases

PROMPT = references.POSLOUPNOST_PROMPT.decode()


def result(lo, hi, avg):
    return references.statistics(lo, hi, avg)


@pytest.mark.parametrize("data, lo, hi, avg", cases([
    ("ended by two zeros", "5 7 0 0", 0, 7, "4.000000"),
    ("only the two zeros", "0 0", 0, 0, "0.000000"),
    ("a zero inside", "3 0 5 0 0", 0, 5, "2.000000"),
    ("a negative average", "-1 0 0", -1, 0, "-0.500000"),
    ("negative values", "-5 -7 0 0", -7, 0, "-4.000000"),
    ("zeros on separate lines", "5\n0\n\n0\n", 0, 5, "2.500000"),
    ("single zeros go on", "0 5 0 7 0 0", 0, 7, "2.400000"),
    ("the end of input after a zero", "5 0", 0, 5, "2.500000"),
    ("a letter after a zero", "5 0 x 0", 0, 5, "2.500000"),
    ("a lone sign after a zero", "5 0 - 7", 0, 5, "2.500000"),
    ("what follows the pair", "5 0 0 garbage", 0, 5, "2.500000"),
    ("CRLF input", "4\r\n0\r\n0\r\n", 0, 4, "2.000000"),
    ("the limits", "2147483647 -2147483648 0 0", -2147483648, 2147483647, "-0.333333"),
    ("the limits once more", "-2147483648 -2147483648 2147483647 0 0", -2147483648, 2147483647, "-536870912.250000"),
    ("a total beyond 32 bits", "2000000000 2000000000 0 0", 0, 2000000000, "1333333333.333333"),
    ("a six-decimal tie", " ".join(["1"] + ["5 -5"] * 63 + ["0 0"]), -5, 5, "0.007812"),
]))
def test_statistics(programs, data, lo, hi, avg):
    programs.expect("posloupnost", data, result(lo, hi, avg))


def test_an_average_that_needs_the_64_bit_quotient(programs):
    """Two roundings: the 64-bit quotient rounds onto a double midpoint and then to even."""
    values = [600000000] * 131009 + [1200021494]
    programs.expect("posloupnost", "\n".join(map(str, values)) + "\n0\n0\n",
                    result(0, 1200021494, "600000000.164062"))


def test_double_division_differs_there():
    """A division in double prints the sixth decimal of that average one higher."""
    assert "%f" % (78606600021494 / 131011) == "600000000.164063"


def test_a_million_values(programs):
    """A long sequence against an exact computation."""
    def values():
        rng = random.Random(5)
        return (rng.choice([-1, 1]) * rng.randint(1, 10**9) for _ in range(1_000_000))

    lo, hi, total = 0, 0, 0  # the first of the two zeros is counted
    for v in values():
        lo, hi, total = min(lo, v), max(hi, v), total + v
    lines = ("%d\n" % v for v in values())
    programs.expect("posloupnost", itertools.chain(batches(lines), ["0\n0\n"]),
                    result(lo, hi, references.average(total, 1_000_001)))


def batches(pieces, size=10_000):
    batch = []
    for piece in pieces:
        batch.append(piece)
        if len(batch) == size:
            yield "".join(batch)
            batch = []
    yield "".join(batch)


@pytest.mark.parametrize("data, message", cases([
    ("a lone sign", "3 - 5 0 0", 'radek 1: ocekavano cele cislo, nalezeno "- "'),
    ("a lone sign first", "- 0 0", 'radek 1: ocekavano cele cislo, nalezeno "- "'),
    ("the end of input", "5 7", "radek 1: ocekavano cele cislo, nalezen konec vstupu"),
    ("the end of input after a line end", "5\n7\n", "radek 2: ocekavano cele cislo, nalezen konec vstupu"),
    ("no input", "", "radek 1: ocekavano cele cislo, nalezen konec vstupu"),
    ("a letter", "5 x 0 0", 'radek 1: ocekavano cele cislo, nalezeno "x"'),
    ("a letter on line 3", "1\n2\nx\n", 'radek 3: ocekavano cele cislo, nalezeno "x"'),
    ("out of range", "1\n2147483648 0 0", 'radek 2: ocekavano cele cislo od -2147483648 do 2147483647, nalezeno "2147483648"'),
    ("out of range after a zero", "0 -99999999999", 'radek 1: ocekavano cele cislo od -2147483648 do 2147483647, nalezeno "-99999999999"'),
    ("out of range with a plus sign", "+2147483648 0 0", 'radek 1: ocekavano cele cislo od -2147483648 do 2147483647, nalezeno "+2147483648"'),
    ("out of range with leading zeros", "-0000000000004294967296", 'radek 1: ocekavano cele cislo od -2147483648 do 2147483647, nalezeno "-0000000000004294967296"'),
]))
def test_bad_input(programs, data, message):
    programs.expect("posloupnost", data, PROMPT, 1, "posloupnost: %s\n" % message)


@pytest.mark.slow
def test_a_line_number_past_two_to_the_31(programs):
    """Line numbers are 64-bit on every platform: 2^31 + 2 line ends, then a letter."""
    ends = 2**31 + 2
    block = b"\n" * (1 << 20)
    pieces = itertools.chain(itertools.repeat(block, ends // len(block)), [b"\n" * (ends % len(block)), b"x\n"])
    programs.expect("posloupnost", pieces, PROMPT, 1,
                    'posloupnost: radek %d: ocekavano cele cislo, nalezeno "x"\n' % (ends + 1))
