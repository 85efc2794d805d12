"""Standard input and output where they fail or behave unlike a plain file: a terminal that
hangs up, non-blocking descriptors, a message on the terminal of the prompt, the words for
the system's errors, the input given back, a closed pipe, and Ctrl+Z on Windows."""
import fcntl
import os
import resource
import select
import shutil
import signal
import subprocess
import tempfile
import termios
import threading
import time

import pytest

import lobtab_model
import pty_session
import references
from cases import cases

PROMPTS = b"".join(references.LOBTAB_PROMPTS)
READ_EIO = "cteni standardniho vstupu selhalo: chyba vstupu nebo vystupu"


def hung_up_terminal(programs, program, typed, shown):
    """Runs program with a pseudo-terminal for standard input whose other side types `typed`
    (Ctrl-D hands it over without a line end) and then hangs up, once the program has shown
    `shown` and waits for more, so that its next read fails (EIO). Standard output and error
    are pipes."""
    master, slave = os.openpty()
    proc = subprocess.Popen(programs.command(program), stdin=slave, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=programs.env)
    os.close(slave)
    out = b""
    try:
        os.write(master, typed + b"\x04")
        deadline = time.monotonic() + 60
        while not out.startswith(shown) and time.monotonic() < deadline:
            if select.select([proc.stdout], [], [], 1)[0]:
                out += os.read(proc.stdout.fileno(), 4096)
        time.sleep(0.5)  # what was typed is read by now; the program waits for more
    finally:
        os.close(master)
    rest, err = proc.communicate(timeout=60)
    return proc.returncode, out + rest, err


@pytest.mark.parametrize("program, typed, stdout, message", cases([
    # The digits may have gone on: the number is not known.
    ("lobtab, right after the speed's digits", "lobtab", b"45 1", PROMPTS, READ_EIO),
    ("posloupnost, right after a zero", "posloupnost", b"5 0 0", references.POSLOUPNOST_PROMPT, READ_EIO),
    ("inside digits already refused", "lobtab", b"45 99999999999", PROMPTS, READ_EIO),
    ("right after a sign", "posloupnost", b"5 0 -", references.POSLOUPNOST_PROMPT, READ_EIO),
]))
def test_a_read_error_is_never_the_end_of_a_number(programs, posix, program, typed, stdout, message):
    status, out, err = hung_up_terminal(programs, program, typed, stdout)
    assert (status, out, err) == (1, stdout, b"%s: %s\n" % (program.encode(), message.encode()))


def nonblocking(fd):
    fcntl.fcntl(fd, fcntl.F_SETFL, fcntl.fcntl(fd, fcntl.F_GETFL) | os.O_NONBLOCK)


def test_lobtab_to_a_non_blocking_pipe_with_a_slow_reader(programs, posix):
    """Far more than the pipe holds, read slowly: the program waits, nothing is lost."""
    rfd, wfd = os.pipe()
    nonblocking(wfd)
    proc = subprocess.Popen(programs.command("lobtab"), stdin=subprocess.PIPE, stdout=wfd,
                            stderr=subprocess.PIPE, env=programs.env)
    os.close(wfd)
    proc.stdin.write(b"90 2000\n")
    proc.stdin.close()
    out = b""
    while chunk := os.read(rfd, 4096):
        out += chunk
        time.sleep(0.001)
    os.close(rfd)
    err = proc.stderr.read()
    proc.wait(timeout=60)
    want = lobtab_model.table(90, 2000).encode()
    assert len(want) > 1 << 17
    assert (proc.returncode, err) == (0, b"") and out == want


def test_posloupnost_from_a_non_blocking_pipe(programs, posix):
    """Input that comes late: the program waits for it."""
    rfd, wfd = os.pipe()
    nonblocking(rfd)
    proc = subprocess.Popen(programs.command("posloupnost"), stdin=rfd, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=programs.env)
    os.close(rfd)

    def type_slowly():
        for piece in (b"5 ", b"7\n", b"0", b" 0\n"):
            time.sleep(0.2)
            os.write(wfd, piece)
        os.close(wfd)

    typist = threading.Thread(target=type_slowly)
    typist.start()
    out, err = proc.communicate(timeout=60)
    typist.join()
    assert (proc.returncode, out, err) == (0, references.statistics(0, 7, "4.000000"), b"")


AS_STARTED = 'exec "$@"'


def echo_turned(on, typed):
    """An answer that turns the terminal's echo on or off while the program waits, then
    types."""
    def answer(fd):
        attrs = termios.tcgetattr(fd)
        attrs[3] = attrs[3] | termios.ECHO if on else attrs[3] & ~termios.ECHO
        termios.tcsetattr(fd, termios.TCSANOW, attrs)
        os.write(fd, typed)
    return answer


# own_line: whether the program ends the line on the screen before its message; under WASI,
# which cannot tell where the cursor stands on a terminal, the message follows the cursor.
@pytest.mark.parametrize("program, shell, steps, own_line, screen", cases([
    # Ctrl-D leaves the prompt's line unended, so the message begins a line of its own.
    ("lobtab, Ctrl-D at the first prompt", "lobtab", AS_STARTED, [(b"Zadej uhel hodu:", b"\x04")], True,
     b"Zadej uhel hodu:\r\nlobtab: radek 1: ocekavano cele cislo, nalezen konec vstupu\r\n"),
    ("lobtab, a letter and Ctrl-D", "lobtab", AS_STARTED, [(b"Zadej uhel hodu:", b"45\n"), (b"rychlost.", b"x\x04")], True,
     b"Zadej uhel hodu:45\r\nZadej pocatecni rychlost.x\r\nlobtab: radek 2: ocekavano cele cislo, nalezeno \"x\"\r\n"),
    # The echo of Enter has ended the line: no empty line before the message.
    ("lobtab, a letter and Enter", "lobtab", AS_STARTED, [(b"Zadej uhel hodu:", b"x\n")], False,
     b"Zadej uhel hodu:x\r\nlobtab: radek 1: ocekavano cele cislo, nalezeno \"x\"\r\n"),
    ("posloupnost, Ctrl-D after a number", "posloupnost", AS_STARTED, [(b"nulami:\r\n", b"5\n"), (b"", b"\x04")], False,
     references.POSLOUPNOST_PROMPT.replace(b"\n", b"\r\n") +
     b"5\r\nposloupnost: radek 1: ocekavano cele cislo, nalezen konec vstupu\r\n"),
    # /dev/tty is the same terminal under another name.
    ("messages to /dev/tty, Ctrl-D", "lobtab", 'exec "$@" 2>/dev/tty', [(b"Zadej uhel hodu:", b"\x04")], True,
     b"Zadej uhel hodu:\r\nlobtab: radek 1: ocekavano cele cislo, nalezen konec vstupu\r\n"),
    ("input from /dev/tty, a letter and Enter", "lobtab", 'exec "$@" </dev/tty', [(b"Zadej uhel hodu:", b"x\n")], False,
     b"Zadej uhel hodu:x\r\nlobtab: radek 1: ocekavano cele cislo, nalezeno \"x\"\r\n"),
    # With the echo off and ECHONL on, the terminal shows the line end alone.
    ("echo off but the line end, a letter and Enter", "lobtab", 'stty -echo echonl && exec "$@"',
     [(b"Zadej uhel hodu:", b"x\n")], False,
     b"Zadej uhel hodu:\r\nlobtab: radek 1: ocekavano cele cislo, nalezeno \"x\"\r\n"),
    ("echo off but the line end, Ctrl-D", "lobtab", 'stty -echo echonl && exec "$@"',
     [(b"Zadej uhel hodu:", b"45\n"), (b"rychlost.", b"\x04")], True,
     b"Zadej uhel hodu:\r\nZadej pocatecni rychlost.\r\nlobtab: radek 1: ocekavano cele cislo, nalezen konec vstupu\r\n"),
    # The echo as the terminal's settings are when the message is written.
    ("echo turned off while waiting, a letter and Enter", "lobtab", AS_STARTED,
     [(b"Zadej uhel hodu:", echo_turned(False, b"x\n"))], True,
     b"Zadej uhel hodu:\r\nlobtab: radek 1: ocekavano cele cislo, nalezeno \"x\"\r\n"),
    ("echo turned on while waiting, a letter and Enter", "lobtab", 'stty -echo && exec "$@"',
     [(b"Zadej uhel hodu:", echo_turned(True, b"x\n"))], False,
     b"Zadej uhel hodu:x\r\nlobtab: radek 1: ocekavano cele cislo, nalezeno \"x\"\r\n"),
    # Outside canonical mode, with ECHOCTL, a typed line feed is echoed as "^J", no line end.
    ("-icanon with ECHOCTL, a letter and a line feed", "lobtab", 'stty -icanon echoctl && exec "$@"',
     [(b"Zadej uhel hodu:", b"x\n")], True,
     b"Zadej uhel hodu:x^J\r\nlobtab: radek 1: ocekavano cele cislo, nalezeno \"x\"\r\n"),
]))
def test_a_message_on_the_terminal_starts_a_line(programs, posix, program, shell, steps, own_line, screen):
    if programs.wasi and own_line:
        message = b"\r\n%s: " % program.encode()
        assert screen.count(message) == 1
        screen = screen.replace(message, message[2:])
    status, shown = pty_session.screen_of(["sh", "-c", shell, "sh"] + programs.command(program), steps)
    assert (status, shown) == (1, screen)


def test_a_message_in_the_file_or_pipe_of_the_output_starts_a_line(programs, tmp_path):
    """`lobtab >log 2>&1` and `lobtab 2>&1 | less`: one place, so one line each, as on a
    terminal."""
    want = programs.lines(b"Zadej uhel hodu:\nlobtab: radek 1: ocekavano cele cislo, nalezen konec vstupu\n")
    with open(tmp_path / "log", "w+b") as log:
        r = subprocess.run(programs.command("lobtab"), stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                           env=programs.env, timeout=60)
        log.seek(0)
        assert (r.returncode, log.read()) == (1, want)
    r = subprocess.run(programs.command("lobtab"), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, env=programs.env, timeout=60)
    assert (r.returncode, r.stdout) == (1, want)


def test_a_full_disk_in_words(programs, posix, sample):
    """A full disk is reported, never taken for success."""
    with open("/dev/full", "wb") as full:
        r = subprocess.run(programs.command(sample.program), input=sample.stdin, stdout=full, stderr=subprocess.PIPE,
                           timeout=60)
    assert (r.returncode, r.stderr) == (
        1, b"%s: zapis na standardni vystup selhal: na zarizeni neni misto\n" % sample.program.encode())


def test_a_directory_for_input_in_words(programs, posix):
    fd = os.open("/", os.O_RDONLY)
    try:
        r = subprocess.run(programs.command("numfold"), stdin=fd, capture_output=True, timeout=60)
    finally:
        os.close(fd)
    assert (r.returncode, r.stdout, r.stderr) == (
        1, references.NUMFOLD_PROMPT, b"numfold: cteni standardniho vstupu selhalo: je to adresar\n")


def test_a_closed_standard_output_in_words(programs, posix):
    r = subprocess.run(programs.command("posloupnost"), input=b"0 0", stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, timeout=60, preexec_fn=lambda: os.close(1))
    if programs.wasi:
        # Node.js, as it starts, opens /dev/null on a standard descriptor that is closed: the
        # program's output goes there.
        assert (r.returncode, r.stderr) == (0, b"")
        return
    assert (r.returncode, r.stderr) == (
        1, b"posloupnost: zapis na standardni vystup selhal: neplatny popisovac souboru\n")


@pytest.mark.parametrize("sigpipe, status, message", cases([
    # As a Unix filter: status 141 in a shell.
    ("SIGPIPE at its default", signal.SIG_DFL, -signal.SIGPIPE, b""),
    # Where nothing ends the program by a signal: also on Windows, which has no SIGPIPE.
    ("SIGPIPE ignored", signal.SIG_IGN, 1, b"lobtab: zapis na standardni vystup selhal: roura je uzavrena\n"),
]))
def test_lobtab_to_a_closed_pipe(programs, sigpipe, status, message):
    """The reader has gone: ended by SIGPIPE with no message, or else the same words on
    every platform (under WASI always the words)."""
    if sigpipe == signal.SIG_DFL and programs.windows:
        pytest.skip("SIGPIPE is POSIX's")
    if programs.wasi:  # no signals: a failed write, whatever SIGPIPE's disposition
        status, message = 1, b"lobtab: zapis na standardni vystup selhal: roura je uzavrena\n"
    rfd, wfd = os.pipe()
    os.close(rfd)
    try:
        r = subprocess.run(programs.command("lobtab"), input=b"90 1000", stdout=wfd, stderr=subprocess.PIPE,
                           env=programs.env, timeout=60, restore_signals=False,
                           preexec_fn=lambda: signal.signal(signal.SIGPIPE, sigpipe))
    finally:
        os.close(wfd)
    assert (r.returncode, r.stderr) == (status, programs.lines(message))


@pytest.mark.parametrize("program, data, rest", cases([
    ("posloupnost", "posloupnost", b"5 0 0 7\nand more\n", b" 7\nand more\n"),
    ("posloupnost, ended by a letter after a zero", "posloupnost", b"5 0 x 0\n", b"x 0\n"),
    ("numfold", "numfold", b"12\n34\n", b"34\n"),
    ("lobtab", "lobtab", b"0 10 and so on", b" and so on"),
    ("a failure", "lobtab", b"0 x y", b"x y"),
]))
def test_a_file_gets_back_what_was_read_ahead(programs, posix, tmp_path, program, data, rest):
    """`{ program; cat; } < file`: cat sees what the program did not use."""
    path = tmp_path / "input.txt"
    path.write_bytes(data + b"\n" * 300000)  # more than one block
    with open(path, "rb") as f:
        subprocess.run(programs.command(program), stdin=f, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=60)
        after = f.read()
    assert after == rest + b"\n" * 300000


@pytest.mark.slow
def test_a_file_past_4_gib_is_summed_and_given_back(programs, tmp_path):
    """`{ numfold; cat; } < f` with a line of 5 GiB: the offsets, the count of bytes and the
    total go past 32 bits, also where long and size_t have 32 (large-file offsets on 32-bit
    Linux). The file is sparse: its 5 GiB of zero bytes take no disk, and each adds 0 - 48.
    It is made on /dev/shm where there is one: a hole in tmpfs reads at memory speed and fills
    no page cache, where a disk's file system takes seconds for it."""
    zeros = 5 << 30
    with tempfile.TemporaryDirectory(dir="/dev/shm" if os.path.isdir("/dev/shm") else tmp_path) as folder:
        path = os.path.join(folder, "large")
        with open(path, "wb") as f:
            f.seek(zeros)
            f.write(b"7\nREST")
        with open(path, "rb") as f:
            r = subprocess.run(programs.command("numfold"), stdin=f, capture_output=True, env=programs.env,
                               timeout=900)
            after = f.read()
    total = zeros * (0 - 48) + (ord("7") - 48)
    assert (r.returncode, r.stdout, r.stderr, after) == (
        0, b"Zadejte cislo:numfold je %d" % total, b"", b"REST")


def run_to_a_failing_output(programs, program, data, output, path, disposition):
    """Runs program on a file of `data` with standard output a pipe that is closed once the
    first prompt is read ("pipe"), or a file of at most `output` bytes; SIGPIPE and SIGXFSZ
    set to `disposition` in the child. Returns the status, standard error and what the next
    reader of the input gets."""
    def limited():
        for s in (signal.SIGPIPE, signal.SIGXFSZ):
            signal.signal(s, disposition)
        if output != "pipe":
            resource.setrlimit(resource.RLIMIT_FSIZE, (output, output))
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))  # SIGXFSZ at its default would dump one

    path.write_bytes(data)
    with open(path, "rb") as f:
        if output == "pipe":
            rfd, wfd = os.pipe()
            proc = subprocess.Popen(programs.command(program), stdin=f, stdout=wfd, stderr=subprocess.PIPE,
                                    env=programs.env, restore_signals=False, preexec_fn=limited)
            os.close(wfd)
            assert os.read(rfd, 16)  # the first prompt, written before the input is read
            os.close(rfd)  # the table goes on into a pipe that nobody reads
            err = proc.stderr.read()
            status = proc.wait(timeout=60)
        else:
            with open(path.with_name("out"), "wb") as out:
                r = subprocess.run(programs.command(program), stdin=f, stdout=out, stderr=subprocess.PIPE,
                                   env=programs.env, restore_signals=False, preexec_fn=limited, timeout=60)
            status, err = r.returncode, r.stderr
        return status, err, f.read()


@pytest.mark.parametrize("program, data, output, message, rest", cases([
    ("a file grown past its limit in the middle of the table", "lobtab", b"90 1000 REST", 10240,
     "soubor je prilis velky", b" REST"),
    ("a pipe closed in the middle of the table, SIGPIPE ignored", "lobtab", b"90 1000 REST", "pipe",
     "roura je uzavrena", b" REST"),
    # Output to a file is written at the end, after the rest was given back: not once more.
    ("a file past its limit at the end", "numfold", b"12\n34\n", 10, "soubor je prilis velky", b"34\n"),
]))
def test_a_write_failure_gives_the_rest_of_a_file_back(programs, posix, tmp_path, program, data, output, message,
                                                       rest):
    """`{ lobtab >out; cat; } < f`: a write that fails stops the program as every other
    failure does, with the rest of the input given back."""
    assert run_to_a_failing_output(programs, program, data, output, tmp_path / "input.txt", signal.SIG_IGN) == (
        1, b"%s: zapis na standardni vystup selhal: %s\n" % (program.encode(), message.encode()), rest)


@pytest.mark.parametrize("output, number, message", cases([
    ("SIGPIPE: `{ lobtab | head -c 1; cat; } < f`", "pipe", signal.SIGPIPE, "roura je uzavrena"),
    ("SIGXFSZ: `ulimit -f 10; { lobtab >out; cat; } < f`", 10240, signal.SIGXFSZ, "soubor je prilis velky"),
]))
def test_a_write_ended_by_a_signal_gives_the_rest_of_a_file_back(programs, posix, tmp_path, output, number,
                                                                  message):
    """SIGPIPE and SIGXFSZ at their defaults, as a shell leaves them: the program still ends by
    the signal, with no message (status 141, 153 in a shell), and the rest of the input is
    given back first. Under WASI, which has no signals, it is a failed write."""
    want = (-number, b"")
    if programs.wasi:
        want = (1, b"lobtab: zapis na standardni vystup selhal: %s\n" % message.encode())
    status, err, after = run_to_a_failing_output(programs, "lobtab", b"90 1000 REST", output, tmp_path / "input.txt",
                                                 signal.SIG_DFL)
    assert (status, err, after) == want + (b" REST",)


def test_a_block_device_gets_back_what_was_read_ahead(programs, posix, tmp_path):
    """`{ posloupnost; head -c 24; } < /dev/loop0`: a block device can be sought as a file
    can. Its image, a loop device, is padded to whole 512-byte sectors."""
    if os.geteuid() != 0 or not shutil.which("losetup"):
        pytest.skip("a loop device is made by root, with losetup")
    data = b"5 0 0\nREST-AFTER-ZEROS\n"
    image = tmp_path / "image"
    image.write_bytes(data.ljust(512, b"\0"))
    made = subprocess.run(["losetup", "-f", "--show", str(image)], capture_output=True, text=True)
    if made.returncode != 0:
        pytest.skip("no loop device here: " + made.stderr.strip())
    device = made.stdout.strip()
    try:
        with open(device, "rb") as f:
            r = subprocess.run(programs.command("posloupnost"), stdin=f, capture_output=True, env=programs.env,
                               timeout=60)
            after = f.read(24)
    finally:
        subprocess.run(["losetup", "-d", device], check=True)
    assert (r.returncode, r.stderr, after) == (0, b"", b"\nREST-AFTER-ZEROS\n".ljust(24, b"\0"))


def test_a_prompt_never_reaches_the_input_through_a_file(programs, tmp_path):
    """`numfold 1<>f 0<f`: output to a regular file waits until the input is read, so the
    line summed is the one in the file, and the result then overwrites it."""
    path = tmp_path / "f"
    path.write_bytes(b"987")
    out = os.open(path, os.O_RDWR)
    try:
        with open(path, "rb") as f:
            r = subprocess.run(programs.command("numfold"), stdin=f, stdout=out, stderr=subprocess.PIPE,
                               env=programs.env, timeout=60)
    finally:
        os.close(out)
    assert (r.returncode, r.stderr, path.read_bytes()) == (0, b"", b"Zadejte cislo:numfold je 24")


def test_a_stack_as_small_as_the_smallest_of_other_programs(programs, posix, sample):
    """`ulimit -s 100`: the blocks are not on the stack."""
    def small_stack():
        resource.setrlimit(resource.RLIMIT_STACK, (100 * 1024, resource.getrlimit(resource.RLIMIT_STACK)[1]))
    r = subprocess.run(programs.command(sample.program), input=sample.stdin, capture_output=True,
                       preexec_fn=small_stack, timeout=60)
    assert (r.returncode, r.stdout, r.stderr) == (0, sample.stdout, b"")


@pytest.mark.parametrize("program, data, stdout, status, message", cases([
    ("numfold", "numfold", b"12\x1a34\n", b"Zadejte cislo:numfold je 3", 0, b""),
    ("posloupnost, right after a zero", "posloupnost", b"5 0\x1a0 7 0 0",
     references.statistics(0, 5, "2.500000"), 0, b""),
    ("posloupnost, before two zeros", "posloupnost", b"5 7\x1a0 0", references.POSLOUPNOST_PROMPT, 1,
     b"posloupnost: radek 1: ocekavano cele cislo, nalezen konec vstupu\n"),
    ("lobtab, at a prompt", "lobtab", b"45\x1a10\n", PROMPTS, 1,
     b"lobtab: radek 1: ocekavano cele cislo, nalezen konec vstupu\n"),
]))
def test_ctrl_z_ends_the_input_on_windows(programs, windows, program, data, stdout, status, message):
    programs.expect(program, data, stdout, status, message)


@pytest.mark.parametrize("program, data, stdout, status, message", cases([
    ("numfold", "numfold", b"12\x1a34\n", b"Zadejte cislo:numfold je %d" % sum(c - 48 for c in b"12\x1a34"), 0, b""),
    ("lobtab", "lobtab", b"45\x1a10\n", PROMPTS, 1, b'lobtab: radek 1: ocekavano cele cislo, nalezeno "\\x1a"\n'),
]))
def test_ctrl_z_is_an_ordinary_byte_elsewhere(programs, posix, program, data, stdout, status, message):
    programs.expect(program, data, stdout, status, message)


@pytest.mark.parametrize("number", cases([
    ("SIGPIPE", signal.SIGPIPE),
    ("SIGXFSZ", signal.SIGXFSZ),
]))
def test_a_write_signal_sent_from_elsewhere_still_ends_the_program_at_once(programs, posix, number):
    """`kill -PIPE` while the program waits at its prompt: only a signal that the program's
    own write raised is kept until the input is given back; one sent by another process ends
    the program at once, by that signal, as it does any program that leaves it at its default."""
    if programs.wasi:
        pytest.skip("WASI has no signals")
    def at_their_defaults():
        for s in (signal.SIGPIPE, signal.SIGXFSZ):
            signal.signal(s, signal.SIG_DFL)
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))  # SIGXFSZ at its default would dump one

    rfd, wfd = os.pipe()  # standard input that never brings anything
    proc = subprocess.Popen(programs.command("lobtab"), stdin=rfd, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            env=programs.env, restore_signals=False, preexec_fn=at_their_defaults)
    os.close(rfd)
    try:
        assert proc.stdout.read(len(references.LOBTAB_PROMPTS[0])) == references.LOBTAB_PROMPTS[0]
        proc.send_signal(number)
        assert proc.wait(timeout=60) == -number
    finally:
        os.close(wfd)
        proc.kill()
        proc.wait()
