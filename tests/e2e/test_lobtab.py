"""lobtab: short tables by hand, tables of many shapes against the exact model, bad input,
and tables that are too long to hold."""
import random
import subprocess

import pytest

import lobtab_model
import references
from cases import cases

PROMPTS = "Zadej uhel hodu:Zadej pocatecni rychlost."
ROW0 = "T=0.00 s, Vyska=0.00 m, Vzdalenost = 0.00 m.\n"


def row(t, h, s):
    return "T=%s s, Vyska=%s m, Vzdalenost = %s m.\n" % (t, h, s)


# The two longest runs stand at the two ends of this file, so that run side by side the
# first and the last test go to different workers.

def test_a_table_that_could_never_end_stops(programs):
    """The time stops advancing at 2^21 s while the body is still rising: no endless table."""
    r = subprocess.run(programs.command("lobtab"), input=b"90 2000000000", stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, timeout=1200, env=programs.env)
    assert r.returncode == 1 and r.stderr == programs.lines(
        b"lobtab: cas se pricitanim 0.1 s uz nemeni, tabulka by nikdy neskoncila\n"), r.stderr


@pytest.mark.parametrize("data, rows", cases([
    ("angle 0, speed 10", "0 10", row("0.10", "-0.05", "1.00")),
    ("height slightly negative", "1 26", row("0.10", "-0.00", "2.60")),
    ("backwards", "180 10", row("0.10", "-0.05", "-1.00")),
    ("speed 0, negative cosine", "180 0", row("0.10", "-0.05", "-0.00")),
    ("speed 0, angle 0", "0 0", row("0.10", "-0.05", "0.00")),
    ("speed 0, angle 90", "90 0", row("0.10", "-0.05", "0.00")),
    ("straight down", "90 -5", row("0.10", "-0.55", "-0.00")),
    ("input on two lines", "0\n10\n", row("0.10", "-0.05", "1.00")),
    ("CRLF input", "0\r\n10\r\n", row("0.10", "-0.05", "1.00")),
    ("a stored height above zero that prints 0.00", "90 1",
     row("0.10", "0.05", "0.00") + row("0.20", "0.00", "0.00") + row("0.30", "-0.14", "0.00")),
]))
def test_short_table(programs, data, rows):
    programs.expect("lobtab", data, PROMPTS + ROW0 + rows)


def test_minus_30_minus_10_has_11_rows(programs):
    out = programs.run("lobtab", b"-30 -10").stdout.decode()
    lines = out.splitlines()
    assert len(lines) == 12, out
    assert lines[1] == "T=0.10 s, Vyska=0.45 m, Vzdalenost = -0.87 m.", out
    assert lines[-1] == "T=1.10 s, Vyska=-0.44 m, Vzdalenost = -9.53 m.", out


def test_72_206_needs_the_64_bit_significand():
    """The model row 72 206 tells the 64-bit significand from the 53-bit one: in a 53-bit
    model its table differs in one row, at 37.5 s, the 375th step."""
    wide, narrow = (lobtab_model.table(72, 206, bits).splitlines() for bits in (64, 53))
    assert [(i, a, b) for i, (a, b) in enumerate(zip(wide, narrow)) if a != b] == [
        (375, row("37.50", "449.25", "2387.16").rstrip("\n"), row("37.50", "449.26", "2387.16").rstrip("\n"))]


def test_time_column_drifts_after_about_232_s(programs):
    """The float time drifts from the step number: its second decimal first runs one ahead
    after about 232 s."""
    out = programs.run("lobtab", b"90 1500").stdout.decode()
    times = [line.split(" ")[0][2:] for line in out.splitlines()[1:]]
    first = next(i for i, t in enumerate(times, 1) if t != "%.2f" % (i / 10))
    assert 232.0 <= first / 10 < 233.0, (first, times[first - 1])
    assert times[first - 1] == "%.2f" % ((first + 0.1) / 10), (first, times[first - 1])


def model_pairs():
    """Tables of many shapes."""
    rng = random.Random(20261222)
    pairs = [(rng.randint(-400, 400), rng.randint(-60, 60)) for _ in range(60)]
    # 45 10 is the quick start's; 72 206 needs the 64-bit significand (see below).
    return [(90, 1500)] + pairs + [(45, 10), (72, 206), (45, 100), (89, 150), (-135, -80), (30, 7), (60, 33),
                                   (1, 1000)]


@pytest.mark.parametrize("alfa, V0", [pytest.param(a, v, id="model_%d_%d" % (a, v))
                                      for a, v in model_pairs()])
def test_against_the_model(programs, alfa, V0):
    programs.expect("lobtab", "%d %d\n" % (alfa, V0), references.table(alfa, V0))


@pytest.mark.parametrize("alfa, V0, exact_row", cases([
    # glibc's sine of the angle of 148 degrees is one ulp low, and so is MinGW-w64's; the
    # stored V0y then is the float below, and the heights print 4 or 8 m higher.
    ("angle 148, glibc's sine", 148, -537265086, row("0.10", "-28470740.00", "45562648.00")),
    ("angle 148, glibc's sine, a faster throw", 148, -1517436909, row("0.10", "-80411984.00", "128685904.00")),
    # MinGW-w64's sine (the x87 fsincos) of the angles of 180 and 360 degrees, where it is
    # tiny, is tens of ulps off; the heights print 0.01 lower.
    ("angle 180, x87's sine", 180, 94193897, row("10.10", "96.94", "-951358592.00")),
    ("angle 180, x87's sine, thrown down", 180, -2023722225, row("0.10", "-127.11", "202372224.00")),
    ("angle 360, x87's sine", 360, -2138122624, row("3.30", "8806.32", "-7055802368.00")),
]))
def test_where_the_c_libraries_round_sine_differently(programs, alfa, V0, exact_row):
    """Inputs whose table prints differently with the C libraries' sine; the program's own,
    correctly rounded, gives the exact model's table on every platform."""
    want = references.table(alfa, V0)
    assert exact_row in want
    programs.expect("lobtab", "%d %d\n" % (alfa, V0), want)


@pytest.mark.parametrize("data, stdout, message", cases([
    ("a letter", "x", "Zadej uhel hodu:", 'radek 1: ocekavano cele cislo, nalezeno "x"'),
    ("a letter for the speed", "45\n\nx", PROMPTS, 'radek 3: ocekavano cele cislo, nalezeno "x"'),
    ("a lone sign", "45 -\n", PROMPTS, 'radek 1: ocekavano cele cislo, nalezeno "-\\n"'),
    ("a lone sign at the end", "45 +", PROMPTS, 'radek 1: ocekavano cele cislo, nalezeno "+" a konec vstupu'),
    ("no input", "", "Zadej uhel hodu:", "radek 1: ocekavano cele cislo, nalezen konec vstupu"),
    ("no speed", "45\n", PROMPTS, "radek 1: ocekavano cele cislo, nalezen konec vstupu"),
    ("angle out of range", "2147483648 1", "Zadej uhel hodu:",
     'radek 1: ocekavano cele cislo od -2147483648 do 2147483647, nalezeno "2147483648"'),
    ("speed out of range", "1 -2147483649", PROMPTS,
     'radek 1: ocekavano cele cislo od -2147483648 do 2147483647, nalezeno "-2147483649"'),
    # A refused number is quoted as it was typed.
    ("a plus sign kept in the quote", "+2147483648 1", "Zadej uhel hodu:",
     'radek 1: ocekavano cele cislo od -2147483648 do 2147483647, nalezeno "+2147483648"'),
    ("leading zeros kept in the quote", "1 0000000000004294967296", PROMPTS,
     'radek 1: ocekavano cele cislo od -2147483648 do 2147483647, nalezeno "0000000000004294967296"'),
    ("a long refused number shortened", "1\n-" + "0" * 30 + "99999999999", PROMPTS,
     'radek 2: ocekavano cele cislo od -2147483648 do 2147483647, nalezeno "-' + "0" * 30 + '999999..."'),
]))
def test_bad_input(programs, data, stdout, message):
    programs.expect("lobtab", data, stdout, 1, "lobtab: %s\n" % message)


def test_extreme_input_ends(programs):
    """Extreme values that stay finite: a table of more than a gigabyte, too long for the
    model, judged as it comes by the long-table reference."""
    prompts, judge = references.lobtab(b"-2147483648 -2147483648")
    assert judge == references.lobtab_long_table
    table = references.LongTable(programs.lines(b"\n"))
    start = b""

    def feed(chunk):
        nonlocal start
        if len(start) < len(prompts):
            chunk = (start + chunk)
            start, chunk = chunk[:len(prompts)], chunk[len(prompts):]
        return table.feed(chunk)

    r = programs.run("lobtab", b"-2147483648 -2147483648", consume=feed)
    assert start == prompts and table.verdict(r.returncode, r.stderr), (r.returncode, r.stderr)
