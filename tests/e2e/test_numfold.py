"""numfold: the digit sum of one line, its line ends, long lines. A read error (a directory
for input) is in test_io_faults.py, with the other errors of the system."""
import itertools
import random

import pytest

import references
from cases import cases


@pytest.mark.parametrize("data, total", cases([
    ("digits", b"987\n", 24),
    ("an empty line", b"\n", 0),
    ("a space", b" \n", -16),
    ("a letter", b"a\n", 49),
    ("a minus sign", b"-\n", -3),
    ("digits and a space", b"12 3\n", -10),
    ("a negative number", b"-5\n", 2),
    ("CRLF line end", b"987\r\n", 24),
    ("a carriage return inside", b"9\r7\n", 9 - 35 + 7),
    ("two carriage returns", b"9\r\r\n", 9 - 35),
    ("the byte 225", b"\xe1\n", -79),
    ("a NUL byte", b"\x001\n", -48 + 1),
    ("no final line end", b"987", 24),
    ("a carriage return at the end of the input", b"9\r", 9 - 35),
    ("empty input", b"", 0),
    ("text after the first line end", b"12\n34\nx", 3),
]))
def test_digit_sum(programs, data, total):
    programs.expect("numfold", data, "Zadejte cislo:numfold je %d" % total)


def test_a_wrong_output_is_reported_by_its_first_difference(programs):
    """The check itself: where the output first differs comes first in the report, before the
    status, which the program, stopped there, does not have."""
    with pytest.raises(pytest.fail.Exception) as failure:
        programs.expect("numfold", b"987\n", "Zadejte cislo:numfold je 25")
    report = str(failure.value).splitlines()
    assert report[:4] == ["stdout differs at byte 26 (line 1), after b'Zadejte cislo:numfold je 2'",
                          "  got  b'4'", "  want b'5'",
                          "status none: stopped at that difference (want 0)"], report


def test_a_total_beyond_2_31(programs):
    """30 million bytes of 127 add 79 each."""
    n = 30_000_000
    line = (b"\x7f" * (n // 30) for _ in range(30))
    programs.expect("numfold", itertools.chain(line, [b"\n"]), "Zadejte cislo:numfold je %d" % (79 * n))


def test_random_bytes(programs):
    """Every byte value but the line end (and on Windows the Ctrl+Z that ends the input),
    across block boundaries, against a direct sum."""
    rng = random.Random(7)
    line = bytes(rng.choice([b for b in range(256) if b != 10 and not (programs.windows and b == 26)])
                 for _ in range(300_000))
    programs.expect("numfold", line + b"\r\n", "Zadejte cislo:numfold je %d" % references.digit_sum(line))
