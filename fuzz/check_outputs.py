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

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import references  # noqa: E402

ROW = re.compile(rb"T=-?\d+\.\d\d s, Vyska=(-?\d+\.\d\d) m, Vzdalenost = -?\d+\.\d\d m\.\n")


def check(bin_dir, program, path):
    with open(path, "rb") as f:
        data = f.read()
    r = subprocess.run([os.path.join(bin_dir, program)], input=data, capture_output=True, timeout=300)
    want, kind = {"numfold": references.numfold, "posloupnost": references.posloupnost,
                  "lobtab": references.lobtab}[program](data)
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
