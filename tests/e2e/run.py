#!/usr/bin/env python3
"""End-to-end tests: run the built programs with given input and compare standard
output byte for byte, standard error and the exit status."""
import argparse
import os
import random
import shlex
import subprocess
import sys
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lobtab_model  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
args = None
failures = []
passed = 0


def command(program, *extra):
    exe = os.path.join(args.bin_dir, program + args.exe_suffix)
    return shlex.split(args.emulator) + [exe] + list(extra)


def platform_lines(text):
    """The program's line ends: a carriage return and a line feed on Windows."""
    return text.replace(b"\n", b"\r\n") if args.crlf else text


def run(program, data, *extra, **kwargs):
    env = dict(os.environ, WINEDEBUG="-all")
    return subprocess.run(command(program, *extra), input=data, capture_output=True,
                          timeout=600, env=env, **kwargs)


def check(name, ok, detail=""):
    global passed
    if ok:
        passed += 1
    else:
        failures.append(name)
        print("FAIL %s %s" % (name, detail))


def expect(name, program, data, stdout, status=0, stderr=b""):
    """stdout and stderr are given with '\\n' line ends."""
    if isinstance(data, str):
        data = data.encode("latin-1")
    if isinstance(stdout, str):
        stdout = stdout.encode("latin-1")
    if isinstance(stderr, str):
        stderr = stderr.encode("latin-1")
    r = run(program, data)
    want_out, want_err = platform_lines(stdout), platform_lines(stderr)
    check("%s: %s" % (program, name),
          r.stdout == want_out and r.returncode == status and r.stderr == want_err,
          "\n  status %d, want %d\n  stdout %r\n  want   %r\n  stderr %r\n  want   %r" % (
              r.returncode, status, r.stdout[-600:], want_out[-600:], r.stderr[-300:], want_err))


# ---------------------------------------------------------------- lobtab

PROMPTS = "Zadej uhel hodu:Zadej pocatecni rychlost."
ROW0 = "T=0.00 s, Vyska=0.00 m, Vzdalenost = 0.00 m.\n"


def row(t, h, s):
    return "T=%s s, Vyska=%s m, Vzdalenost = %s m.\n" % (t, h, s)


def lobtab_tests():
    one_row = [
        ("angle 0, speed 10", "0 10", row("0.10", "-0.05", "1.00")),
        ("height slightly negative", "1 26", row("0.10", "-0.00", "2.60")),
        ("backwards", "180 10", row("0.10", "-0.05", "-1.00")),
        ("speed 0, negative cosine", "180 0", row("0.10", "-0.05", "-0.00")),
        ("speed 0, angle 0", "0 0", row("0.10", "-0.05", "0.00")),
        ("speed 0, angle 90", "90 0", row("0.10", "-0.05", "0.00")),
        ("straight down", "90 -5", row("0.10", "-0.55", "-0.00")),
        ("input on two lines", "0\n10\n", row("0.10", "-0.05", "1.00")),
        ("CRLF input", "0\r\n10\r\n", row("0.10", "-0.05", "1.00")),
    ]
    for name, data, rows in one_row:
        expect(name, "lobtab", data, PROMPTS + ROW0 + rows)
    expect("a stored height above zero that prints 0.00", "lobtab", "90 1", PROMPTS + ROW0 +
           row("0.10", "0.05", "0.00") + row("0.20", "0.00", "0.00") + row("0.30", "-0.14", "0.00"))

    # The shape of two ordinary tables.
    out = run("lobtab", b"45 10").stdout.decode()
    lines = out.splitlines()
    check("lobtab: 45 10 has 15 rows after the start", len(lines) == 16, out)
    check("lobtab: 45 10 reads 1.00 at the tenth step", lines[10].startswith("T=1.00 s,"), out)
    check("lobtab: 45 10 ends at 1.50", lines[-1] == "T=1.50 s, Vyska=-0.43 m, Vzdalenost = 10.61 m.", out)
    out = run("lobtab", b"-30 -10").stdout.decode()
    lines = out.splitlines()
    check("lobtab: -30 -10 has 11 rows", len(lines) == 12 and
          lines[1] == "T=0.10 s, Vyska=0.45 m, Vzdalenost = -0.87 m." and
          lines[-1] == "T=1.10 s, Vyska=-0.44 m, Vzdalenost = -9.53 m.", out)

    # A long table whose row at 37.5 s needs the 64-bit significand.
    with open(os.path.join(HERE, "lobtab_72_206.txt"), "rb") as f:
        expect("angle 72, speed 206", "lobtab", "72\n206\n", f.read())

    # The float time drifts from the step number: its second decimal first runs one ahead
    # after about 232 s.
    out = run("lobtab", b"90 1500").stdout.decode()
    times = [line.split(" ")[0][2:] for line in out.splitlines()[1:]]
    first = next(i for i, t in enumerate(times, 1) if t != "%.2f" % (i / 10))
    check("lobtab: the time column drifts after about 232 s",
          232.0 <= first / 10 < 233.0 and times[first - 1] == "%.2f" % ((first + 0.1) / 10), (first, times[first - 1]))
    expect("model 90 1500", "lobtab", "90 1500\n", lobtab_model.table(90, 1500))

    # Against the exact model, on tables of many shapes.
    rng = random.Random(20261222)
    pairs = [(rng.randint(-400, 400), rng.randint(-60, 60)) for _ in range(60)]
    pairs += [(45, 100), (89, 150), (-135, -80), (30, 7), (60, 33), (1, 1000)]
    for alfa, V0 in pairs:
        expect("model %d %d" % (alfa, V0), "lobtab", "%d %d\n" % (alfa, V0),
               lobtab_model.table(alfa, V0))

    bad = [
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
    ]
    for name, data, stdout, message in bad:
        expect(name, "lobtab", data, stdout, 1, "lobtab: %s\n" % message)

    # Extreme values that stay finite.
    out = run("lobtab", b"-2147483648 -2147483648").stdout
    check("lobtab: extreme input ends", out.count(b"\n") >= 2 and out.endswith(platform_lines(b" m.\n")), out[-200:])

    # The time stops advancing at 2^21 s while the body is still rising: no endless table.
    r = subprocess.run(command("lobtab"), input=b"90 2000000000", stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, timeout=1200, env=dict(os.environ, WINEDEBUG="-all"))
    check("lobtab: a table that could never end stops", r.returncode == 1 and r.stderr == platform_lines(
        b"lobtab: cas se pricitanim 0.1 s uz nemeni, tabulka by nikdy neskoncila\n"), r.stderr)


# ---------------------------------------------------------------- numfold

def numfold_tests():
    cases = [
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
    ]
    for name, data, total in cases:
        expect(name, "numfold", data, "Zadejte cislo:numfold je %d" % total)

    # A total beyond 32 bits: 30 million bytes of 127 add 79 each.
    n = 30_000_000
    expect("a total beyond 2^31", "numfold", b"\x7f" * n + b"\n", "Zadejte cislo:numfold je %d" % (79 * n))
    # Every byte value, across block boundaries, against a direct sum.
    rng = random.Random(7)
    line = bytes(rng.choice([b for b in range(256) if b != 10]) for _ in range(300_000))
    want = sum((b if b < 128 else b - 256) - 48 for b in line.replace(b"\r\n", b"\n")
               .rstrip(b"\r") + (b"\r" if line.endswith(b"\r") else b""))
    expect("random bytes", "numfold", line + b"\r\n", "Zadejte cislo:numfold je %d" % want)

    if not args.crlf:
        r = subprocess.run(command("numfold"), stdin=os.open("/", os.O_RDONLY), capture_output=True, timeout=60)
        check("numfold: a read error", r.returncode == 1 and r.stdout == b"Zadejte cislo:" and
              r.stderr.startswith(b"numfold: cteni standardniho vstupu selhalo: "), r.stderr)


# ---------------------------------------------------------------- posloupnost

PROMPT = "Zadejte posloupnost celych cisel zakoncenou 2 nulami:\n"


def average(total, count):
    """The average as printed: the exact quotient rounded to 64 bits, then to double."""
    q = lobtab_model.round_significand(Fraction(total, count), 64)
    return "%f" % float(lobtab_model.round_significand(q, 53))


def result(lo, hi, avg):
    return PROMPT + "Min: %d\nMax: %d\nPrumer:%s\n" % (lo, hi, avg)


def posloupnost_tests():
    good = [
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
    ]
    for name, data, lo, hi, avg in good:
        expect(name, "posloupnost", data, result(lo, hi, avg))

    # Two roundings: the 64-bit quotient rounds onto a double midpoint and then to even;
    # a division in double prints the sixth decimal one higher.
    values = [600000000] * 131009 + [1200021494]
    expect("an average that needs the 64-bit quotient", "posloupnost",
           "\n".join(map(str, values)) + "\n0\n0\n", result(0, 1200021494, "600000000.164062"))
    check("posloupnost: double division differs there", "%f" % (78606600021494 / 131011) == "600000000.164063")

    # A long sequence against an exact computation.
    rng = random.Random(5)
    values = [rng.choice([-1, 1]) * rng.randint(1, 10**9) for _ in range(1_000_000)]
    counted = values + [0]
    expect("a million values", "posloupnost", "\n".join(map(str, values)) + "\n0\n0\n",
           result(min(counted), max(counted), average(sum(counted), len(counted))))

    bad = [
        ("a lone sign", "3 - 5 0 0", 'radek 1: ocekavano cele cislo, nalezeno "- "'),
        ("a lone sign first", "- 0 0", 'radek 1: ocekavano cele cislo, nalezeno "- "'),
        ("the end of input", "5 7", "radek 1: ocekavano cele cislo, nalezen konec vstupu"),
        ("the end of input after a line end", "5\n7\n", "radek 2: ocekavano cele cislo, nalezen konec vstupu"),
        ("no input", "", "radek 1: ocekavano cele cislo, nalezen konec vstupu"),
        ("a letter", "5 x 0 0", 'radek 1: ocekavano cele cislo, nalezeno "x"'),
        ("a letter on line 3", "1\n2\nx\n", 'radek 3: ocekavano cele cislo, nalezeno "x"'),
        ("out of range", "1\n2147483648 0 0", 'radek 2: ocekavano cele cislo od -2147483648 do 2147483647, nalezeno "2147483648"'),
        ("out of range after a zero", "0 -99999999999", 'radek 1: ocekavano cele cislo od -2147483648 do 2147483647, nalezeno "-99999999999"'),
    ]
    for name, data, message in bad:
        expect(name, "posloupnost", data, PROMPT, 1, "posloupnost: %s\n" % message)


# ---------------------------------------------------------------- the console

def console_tests():
    # Arguments are ignored.
    r = run("numfold", b"12\n", "--help", "x")
    check("console: arguments are ignored", r.stdout == b"Zadejte cislo:numfold je 3" and r.returncode == 0, r.stdout)
    if args.crlf:
        return  # what follows needs a POSIX system

    # A full disk is reported, never taken for success.
    for program, data in [("lobtab", b"45 10"), ("numfold", b"1\n"), ("posloupnost", b"0 0")]:
        with open("/dev/full", "wb") as full:
            r = subprocess.run(command(program), input=data, stdout=full, stderr=subprocess.PIPE, timeout=60)
        check("console: %s to /dev/full" % program, r.returncode == 1 and
              r.stderr.startswith(b"%s: zapis na standardni vystup selhal: " % program.encode()), r.stderr)

    # A closed pipe while SIGPIPE is ignored (Python ignores it and the child inherits that).
    rfd, wfd = os.pipe()
    os.close(rfd)
    r = subprocess.run(command("lobtab"), input=b"90 1000", stdout=wfd, stderr=subprocess.PIPE,
                       timeout=60, restore_signals=False)
    os.close(wfd)
    check("console: lobtab to a closed pipe", r.returncode == 1 and
          r.stderr.startswith(b"lobtab: zapis na standardni vystup selhal: "), r.stderr)

    # On a terminal each prompt is visible before the answer is typed.
    import pty_session
    for program, steps, tail in [
        ("lobtab", [(b"Zadej uhel hodu:", b"0\n"), (b"Zadej pocatecni rychlost.", b"10\n")],
         b"T=0.10 s, Vyska=-0.05 m, Vzdalenost = 1.00 m.\r\n"),
        ("numfold", [(b"Zadejte cislo:", b"987\n")], b"numfold je 24"),
        ("posloupnost", [(PROMPT.encode().replace(b"\n", b"\r\n"), b"5 7\n"), (b"", b"0 0\n")],
         b"Prumer:4.000000\r\n"),
    ]:
        ok, detail = pty_session.converse(command(program), steps, tail)
        check("console: %s on a terminal" % program, ok, detail)


def main():
    global args
    p = argparse.ArgumentParser()
    p.add_argument("--bin-dir", required=True)
    p.add_argument("--exe-suffix", default="")
    p.add_argument("--emulator", default="")
    p.add_argument("--crlf", action="store_true")
    p.add_argument("--group", required=True, choices=["lobtab", "numfold", "posloupnost", "console"])
    args = p.parse_args()
    globals()[args.group + "_tests"]()
    print("%s: %d passed, %d failed" % (args.group, passed, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
