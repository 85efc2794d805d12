#!/usr/bin/env python3
"""Runs a program on every given input file and checks that its output is well formed:
the complete result, exactly as an independent reference computes it, or the prompts so
far, one message line on standard error and exit status 1.

    check_outputs.py BIN_DIR PROGRAM FILE...
"""
import os
import re
import subprocess
import sys
from fractions import Fraction

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import lobtab_model  # noqa: E402

INT_MIN, INT_MAX = -2**31, 2**31 - 1


def read_int(data, pos):
    """The "%d" rules with the range refused: (status, value, position after)."""
    while pos < len(data) and data[pos] in b" \t\n\v\f\r":
        pos += 1
    if pos == len(data):
        return "end", 0, pos
    negative = data[pos:pos + 1] == b"-"
    if data[pos:pos + 1] in (b"-", b"+"):
        pos += 1
    start = pos
    while pos < len(data) and 48 <= data[pos] <= 57:
        pos += 1
    if pos == start:
        return "no_number", 0, pos
    v = int(data[start:pos]) * (-1 if negative else 1)
    if not INT_MIN <= v <= INT_MAX:
        return "out_of_range", 0, pos
    return "ok", v, pos


def numfold(data):
    line = data.split(b"\n", 1)[0] if b"\n" in data else data
    if b"\n" in data and line.endswith(b"\r"):
        line = line[:-1]
    total = sum((b if b < 128 else b - 256) - 48 for b in line)
    return b"Zadejte cislo:numfold je %d" % total, None


def posloupnost(data):
    prompt = b"Zadejte posloupnost celych cisel zakoncenou 2 nulami:\n"
    lo, hi, total, count, num, last, pos = INT_MAX, INT_MIN, 0, 0, -1, -1, 0
    while True:
        last = num
        status, v, pos = read_int(data, pos)
        if status == "ok":
            num = v
        elif last != 0 or status == "out_of_range":
            return prompt, "error"
        if not (num == 0 and last == 0):
            total += num
            count += 1
            lo, hi = min(lo, num), max(hi, num)
        if last == 0 and num == 0:
            break
    q = lobtab_model.round_significand(lobtab_model.round_significand(Fraction(total, count), 64), 53)
    return prompt + b"Min: %d\nMax: %d\nPrumer:%s\n" % (lo, hi, (b"%f" % float(q))), None


ROW = re.compile(rb"T=-?\d+\.\d\d s, Vyska=(-?\d+\.\d\d) m, Vzdalenost = -?\d+\.\d\d m\.\n")


def lobtab(data):
    prompts = [b"Zadej uhel hodu:", b"Zadej pocatecni rychlost."]
    status, alfa, pos = read_int(data, 0)
    if status != "ok":
        return prompts[0], "error"
    status, V0, pos = read_int(data, pos)
    if status != "ok":
        return prompts[0] + prompts[1], "error"
    if abs(V0) <= 300:
        return lobtab_model.table(alfa, V0).encode(), None
    return prompts[0] + prompts[1], "table"  # too long for the model: checked by its shape


def check(bin_dir, program, path):
    with open(path, "rb") as f:
        data = f.read()
    r = subprocess.run([os.path.join(bin_dir, program)], input=data, capture_output=True, timeout=300)
    want, kind = {"numfold": numfold, "posloupnost": posloupnost, "lobtab": lobtab}[program](data)
    one_message = r.stderr.count(b"\n") == 1 and r.stderr.startswith(program.encode() + b": ") and r.stderr.endswith(b"\n")
    if kind is None:
        return r.returncode == 0 and r.stdout == want and r.stderr == b""
    if kind == "error":
        return r.returncode == 1 and r.stdout == want and one_message
    # A long table: the prompts, then rows only, the last one at or below the launch height;
    # or the rows so far and the message that the table would never end.
    if not r.stdout.startswith(want):
        return False
    rows = r.stdout[len(want):]
    heights = ROW.findall(rows)
    if len(ROW.sub(b"", rows)) != 0 or not heights:
        return False
    if r.returncode == 0:
        last = heights[-1]
        return r.stderr == b"" and (last.startswith(b"-") or last == b"0.00") and all(
            not h.startswith(b"-") for h in heights[:-1])
    return r.returncode == 1 and one_message and b"nikdy neskoncila" in r.stderr


def main():
    bin_dir, program, files = sys.argv[1], sys.argv[2], sys.argv[3:]
    bad = [p for p in files if not check(bin_dir, program, p)]
    for p in bad:
        print("badly formed output of %s for %s" % (program, p))
    print("%s: %d passed, %d failed" % (program, len(files) - len(bad), len(bad)))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
