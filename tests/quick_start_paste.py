#!/usr/bin/env python3
"""The README's quick start, pasted whole into an interactive bash on a pseudo-terminal, in a
fresh copy of the committed tree: it must build, run lobtab on its example and end with every
test passed, with no line left waiting for typed input.

    [JOBS=N] python3 tests/quick_start_paste.py [--capture FILE]

It pastes twice into the same copy: first as a terminal without bracketed paste delivers it
(the lines queue up as if typed, and a program that reads the terminal would take the next
line as its input), then with bracketed paste and Enter, as bash and most terminals do it
today. The first paste builds from nothing; the second finds the build done. --capture keeps
what the terminal showed.
"""
import argparse
import os
import pty
import re
import select
import subprocess
import sys
import tempfile
import time

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
PROMPT = b"quick-start$ "
TIMEOUT = 900  # seconds for one paste: a build from nothing and the whole suite
LAST_ROW = "T=1.50 s, Vyska=-0.43 m, Vzdalenost = 10.61 m."  # lobtab 45 10, see the README


def quick_start_block():
    """The first fenced block under the README's "## Quick start" heading, with JOBS, where it
    is set, for the number of jobs it gives (so that CI can share the machine)."""
    readme = open(os.path.join(SOURCE, "README.md"), encoding="utf-8").read()
    block = readme.split("\n## Quick start\n", 1)[1].split("```\n", 2)[1]
    if os.environ.get("JOBS"):
        block = re.sub(r"-j [0-9]+", "-j " + os.environ["JOBS"], block)
    return block


def plain(screen):
    """The terminal's bytes as text, without escape sequences and carriage returns."""
    text = screen.decode("utf-8", "replace")
    return re.sub(r"\x1b\[[0-9;?]*[A-Za-z]|\x1b[()][A-Z0-9]|\r", "", text)


class Terminal:
    def __init__(self, cwd, inputrc):
        env = dict(os.environ, PS1=PROMPT.decode(), TERM="xterm", INPUTRC=inputrc)
        env.pop("PROMPT_COMMAND", None)
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(cwd)
            os.execvpe("bash", ["bash", "--norc", "--noprofile", "-i"], env)
        self.screen = b""

    def read_until(self, done, timeout):
        """Reads until done(screen) holds or the time runs out; True if it holds."""
        deadline = time.monotonic() + timeout
        while not done(self.screen):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.fd], [], [], left)[0]:
                return False
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                return False
            if not chunk:
                return False
            self.screen += chunk
        return True

    def type(self, data):
        os.write(self.fd, data)

    def close(self):
        try:
            os.kill(self.pid, 9)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def paste(cwd, block, bracketed, log):
    """Pastes block into a new bash; returns a fault, or None where it went as it should."""
    with tempfile.NamedTemporaryFile("w", suffix=".inputrc", delete=False) as inputrc:
        inputrc.write("set enable-bracketed-paste %s\n" % ("on" if bracketed else "off"))
    term = Terminal(cwd, inputrc.name)
    try:
        if not term.read_until(lambda s: PROMPT in s, 30):
            return "bash showed no prompt"
        start = len(term.screen)
        if bracketed:
            term.type(b"\x1b[200~" + block.encode() + b"\x1b[201~\r")
        else:
            term.type(block.encode())

        def finished(screen):
            text = plain(screen[start:])
            return "nalezeno" in text or re.search(r"tests (passed|failed).*\n(.*\n)*.*quick-start\$ ", text)

        ended = term.read_until(finished, TIMEOUT)
        text = plain(term.screen[start:])
        log.append("=== %s paste\n%s%s\n" % ("bracketed" if bracketed else "plain", PROMPT.decode(), text))
        if not ended:
            return "no end of the tests within %d s" % TIMEOUT
        if "nalezeno" in text:
            return "a program took a pasted line as its input"
        if LAST_ROW not in text:
            return "lobtab's last row is missing"
        if "100% tests passed" not in text:
            return "not every test passed"
        return None
    finally:
        term.close()
        os.unlink(inputrc.name)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--capture", help="write what the terminal showed to this file")
    args = parser.parse_args()
    block = quick_start_block()
    log = []
    faults = []
    with tempfile.TemporaryDirectory(prefix="quick-start-") as copy:
        archive = subprocess.run(["git", "-C", SOURCE, "archive", "HEAD"], check=True,
                                 stdout=subprocess.PIPE).stdout
        subprocess.run(["tar", "-x", "-C", copy], input=archive, check=True)
        for bracketed in (False, True):
            began = time.monotonic()
            fault = paste(copy, block, bracketed, log)
            kind = "bracketed" if bracketed else "plain"
            print("%s paste: %s (%.0f s)" % (kind, fault or "ok", time.monotonic() - began))
            if fault:
                faults.append(kind + " paste: " + fault)
    if args.capture:
        with open(args.capture, "w", encoding="utf-8") as f:
            f.write("".join(log))
    if faults:
        print("".join(log)[-3000:], file=sys.stderr)
        print("the quick start does not paste: " + "; ".join(faults), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
