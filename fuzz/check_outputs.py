#!/usr/bin/env python3
"""Runs a program on every given input file and checks that its output is well formed:
the complete result, exactly as an independent reference computes it, or the prompts so
far, one message line on standard error and exit status 1. The reference of a program is
the function of its name in tests/e2e/references.py.

    check_outputs.py BIN_DIR PROGRAM FILE...
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import references  # noqa: E402


def check(bin_dir, program, path):
    with open(path, "rb") as f:
        data = f.read()
    r = subprocess.run([os.path.join(bin_dir, program)], input=data, capture_output=True, timeout=300)
    want, kind = getattr(references, program)(data)
    one_message = r.stderr.count(b"\n") == 1 and r.stderr.startswith(program.encode() + b": ") and r.stderr.endswith(b"\n")
    if kind is None:
        return r.returncode == 0 and r.stdout == want and r.stderr == b""
    if kind == "error":
        return r.returncode == 1 and r.stdout == want and one_message
    # An output too long for the reference: what it begins with, and the reference's judge of
    # the rest.
    if not r.stdout.startswith(want) or (r.returncode != 0 and not one_message):
        return False
    return kind(r.stdout[len(want):], r.returncode, r.stderr)


def main():
    bin_dir, program, files = sys.argv[1], sys.argv[2], sys.argv[3:]
    if not callable(getattr(references, program, None)):
        sys.exit("check_outputs.py: tests/e2e/references.py has no reference %s(data)" % program)
    bad = [p for p in files if not check(bin_dir, program, p)]
    for p in bad:
        print("badly formed output of %s for %s" % (program, p))
    print("%s: %d passed, %d failed" % (program, len(files) - len(bad), len(bad)))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
