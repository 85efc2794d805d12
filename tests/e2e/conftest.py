"""End-to-end tests: run the built programs with given input and compare standard output
byte for byte, standard error and the exit status.

    python3 -m pytest tests/e2e --bin-dir build/bin [-k NAME] [-n 4]

Output is compared as it arrives, with the expected text as it is generated, so a table of
a gigabyte is never held in memory, by the program's side or by the expectation's.
"""
import os
import shlex
import subprocess
import threading
import warnings

import pytest

import pty_session

HERE = os.path.dirname(os.path.abspath(__file__))
CHUNK = 1 << 20  # how much of standard output one read takes
CONTEXT = 300  # bytes shown either side of a difference


def pytest_addoption(parser):
    group = parser.getgroup("programs", "the programs under test")
    group.addoption("--bin-dir", default=os.path.join(HERE, "..", "..", "build", "bin"),
                    help="folder of the built programs (default: build/bin of the source tree)")
    group.addoption("--exe-suffix", default="", help="the executables' suffix, .exe on Windows")
    group.addoption("--emulator", default="", help="command that runs a cross-built program")
    group.addoption("--windows", action="store_true",
                    help="the programs are built for Windows: lines end with a carriage return and a line "
                         "feed, Ctrl+Z ends the input, no POSIX signals, terminals or /dev/full")
    group.addoption("--programs", default="",
                    help="the programs, separated by commas (default: programs.txt of the build)")
    group.addoption("--wasi", action="store_true",
                    help="the programs are WebAssembly under WASI: no signals, no terminal attributes")


def listed_programs(config):
    listed = config.getoption("programs")
    if listed:
        return listed.split(",")
    path = os.path.join(config.getoption("bin_dir"), "..", "programs.txt")
    with open(path) as f:
        return f.read().split()


def pytest_generate_tests(metafunc):
    """A test that takes `sample` runs once for each program, with its references.sample."""
    if "sample" in metafunc.fixturenames:
        import references
        programs = listed_programs(metafunc.config)
        metafunc.parametrize("sample", [references.sample(p) for p in programs], ids=programs)


def latin1(text):
    return text.encode("latin-1") if isinstance(text, str) else text


class Mismatch:
    """Compares a stream of output with a stream of expected text, piece by piece, and keeps
    only the first difference and the bytes around it."""

    def __init__(self, want):
        self._want = iter(want)
        self._pending = memoryview(b"")  # expected, not yet matched
        self._tail = b""  # the last bytes that matched
        self.offset = 0
        self.line = 1
        self.found = None  # (offset, line, output before, output from there, expected from there)

    def _more_expected(self):
        for piece in self._want:
            if piece:
                self._pending = memoryview(piece)
                return True
        return False

    def _differ(self, got):
        want = bytes(self._pending[:CONTEXT])
        while len(want) < CONTEXT and self._more_expected():
            want += bytes(self._pending[:CONTEXT - len(want)])
        self.found = (self.offset, self.line, self._tail, bytes(got[:CONTEXT]), want)

    def feed(self, chunk):
        pos = 0
        while self.found is None and pos < len(chunk):
            if not len(self._pending) and not self._more_expected():
                self._differ(chunk[pos:])
                return
            n = min(len(chunk) - pos, len(self._pending))
            got = memoryview(chunk)[pos:pos + n]
            same = n if got == self._pending[:n] else next(
                i for i in range(n) if got[i] != self._pending[i])
            self.line += chunk.count(b"\n", pos, pos + same)
            self._tail = (self._tail + chunk[max(pos, pos + same - CONTEXT):pos + same])[-CONTEXT:]
            self.offset += same
            self._pending = self._pending[same:]
            pos += same
            if same < n:
                self._differ(chunk[pos:])
        return self.found is not None

    def finish(self):
        if self.found is None and (len(self._pending) or self._more_expected()):
            self._differ(b"")
        return self.found


class Outcome:
    def __init__(self, returncode, stdout, stderr):
        self.returncode, self.stdout, self.stderr = returncode, stdout, stderr


class Programs:
    """The built programs, run as the platform runs them."""

    def __init__(self, config):
        self.bin_dir = config.getoption("bin_dir")
        self.exe_suffix = config.getoption("exe_suffix")
        self.emulator = shlex.split(config.getoption("emulator"))
        self.windows = config.getoption("windows")
        # Under WASI a program has no signals, so a closed pipe is a failed write, and no
        # terminal attributes, so where the cursor stands on a terminal is not known.
        self.wasi = config.getoption("wasi")
        self.env = dict(os.environ, WINEDEBUG="-all")
        # wine, busy with many programs side by side, now and then fails to start one: it
        # ends with a status of failure before the program has written a single byte. Our
        # programs never end so (each prompts or explains first), so such a run is made again,
        # once; a fault of the program's own shows again on the second run.
        self.may_fail_to_start = bool(self.emulator) and os.path.basename(self.emulator[0]).startswith("wine")

    def command(self, program, *extra):
        return self.emulator + [os.path.join(self.bin_dir, program + self.exe_suffix)] + list(extra)

    def screen_of(self, cmd, steps=(), timeout=30):
        """pty_session.screen_of(cmd, steps, timeout), with a run that wine failed to start
        (a status of failure, nothing on the screen, not even the console's own setup) made
        again, once, as for run()."""
        status, screen = pty_session.screen_of(cmd, steps, timeout)
        if not self.may_fail_to_start or status in (0, None) or screen:
            return status, screen
        warnings.warn("%s ended with status %s and showed nothing: run again" % (" ".join(cmd), status))
        return pty_session.screen_of(cmd, steps, timeout)

    def lines(self, text):
        """text with the program's line ends: a carriage return and a line feed on Windows."""
        text = latin1(text)
        return text.replace(b"\n", b"\r\n") if self.windows else text

    def run(self, program, data, *extra, consume=None, timeout=600):
        """Runs program with data (bytes, text, or an iterable of pieces) on standard input.
        consume, if given, gets standard output piece by piece as it comes, and the program
        is stopped once it returns True (the status is then None); the outcome's stdout is
        None. Otherwise stdout is all of it."""
        if not (self.may_fail_to_start and isinstance(data, (bytes, str))):
            return self._run_once(program, data, extra, consume, timeout)
        kept = []

        def noting(chunk):
            kept.append(chunk)
            return consume(chunk) if consume else False

        outcome = self._run_once(program, data, extra, noting, timeout)
        if outcome.returncode in (0, None) or kept or outcome.stderr:
            if consume is None:
                outcome.stdout = b"".join(kept)
            return outcome
        warnings.warn("%s under %s ended with status %s and no output: run again"
                      % (program, self.emulator[0], outcome.returncode))
        return self._run_once(program, data, extra, consume, timeout)

    def _run_once(self, program, data, extra, consume, timeout):
        pieces = [latin1(data)] if isinstance(data, (bytes, str)) else map(latin1, data)
        kept = []
        captured = consume is None
        consume = kept.append if captured else consume
        proc = subprocess.Popen(self.command(program, *extra), stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=self.env)
        stderr = []

        def feed():
            try:
                for piece in pieces:
                    proc.stdin.write(piece)
            except BrokenPipeError:
                pass  # the program stopped reading: its output and status say why
            finally:
                try:
                    proc.stdin.close()
                except BrokenPipeError:
                    pass

        helpers = [threading.Thread(target=feed, daemon=True),
                   threading.Thread(target=lambda: stderr.append(proc.stderr.read()), daemon=True)]
        for h in helpers:
            h.start()
        late = threading.Event()

        def stop():
            late.set()
            proc.kill()

        timer = threading.Timer(timeout, stop)
        timer.start()
        try:
            out = proc.stdout.fileno()
            stopped = False
            while chunk := os.read(out, CHUNK):
                if consume(chunk):
                    stopped = True
                    proc.kill()
                    break
            for h in helpers:
                h.join()
            proc.wait()
        finally:
            timer.cancel()
            proc.kill() if proc.poll() is None else None
            proc.stdout.close()
            proc.stderr.close()
            proc.wait()
        if late.is_set():
            pytest.fail("%s did not end within %d s" % (program, timeout))
        return Outcome(None if stopped else proc.returncode, b"".join(kept) if captured else None,
                       stderr[0] if stderr else b"")

    def expect(self, program, data, stdout, status=0, stderr=b""):
        """stdout (text, or an iterable of pieces of it) and stderr are given with '\\n' line
        ends."""
        want = [stdout] if isinstance(stdout, (bytes, str)) else stdout
        mismatch = Mismatch(self.lines(piece) for piece in want)
        r = self.run(program, data, consume=mismatch.feed)
        found = mismatch.finish()
        want_err = self.lines(stderr)
        # What differed first comes first: a program whose output went wrong was stopped
        # there, and has no status of its own.
        report = ""
        if found:
            offset, line, tail, got, wanted = found
            report = "stdout differs at byte %d (line %d), after %r\n  got  %r\n  want %r\n" % (
                offset, line, tail[-80:], got, wanted)
        if r.returncode is None:
            report += "status none: stopped at that difference (want %d)" % status
        else:
            report += "status %s, want %d" % (r.returncode, status)
        report += "\nstderr %r\nwant   %r" % (r.stderr[-CONTEXT:], want_err)
        if found or r.returncode != status or r.stderr != want_err:
            pytest.fail(report)


@pytest.fixture(scope="session")
def programs(pytestconfig):
    return Programs(pytestconfig)


@pytest.fixture
def posix(programs):
    """For a test of what only a POSIX system has: signals, terminals, /dev/full."""
    if programs.windows:
        pytest.skip("needs a POSIX system")


@pytest.fixture
def windows(programs):
    if not programs.windows:
        pytest.skip("the Windows build only")
