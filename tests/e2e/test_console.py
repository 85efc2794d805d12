"""The console: arguments, a full disk, a closed pipe, prompts on a terminal."""
import os
import subprocess

import pytest

import pty_session
import references


def test_arguments_are_ignored(programs):
    r = programs.run("numfold", b"12\n", "--help", "x")
    assert r.stdout == b"Zadejte cislo:numfold je 3" and r.returncode == 0, r.stdout


@pytest.fixture
def posix(programs):
    if programs.crlf:
        pytest.skip("needs a POSIX system")


@pytest.mark.parametrize("program, data", [
    ("lobtab", b"45 10"), ("numfold", b"1\n"), ("posloupnost", b"0 0")], ids=["lobtab", "numfold", "posloupnost"])
def test_a_full_disk_is_reported(programs, posix, program, data):
    """A full disk is reported, never taken for success."""
    with open("/dev/full", "wb") as full:
        r = subprocess.run(programs.command(program), input=data, stdout=full, stderr=subprocess.PIPE, timeout=60)
    assert r.returncode == 1 and \
        r.stderr.startswith(b"%s: zapis na standardni vystup selhal: " % program.encode()), r.stderr


def test_lobtab_to_a_closed_pipe_in_words(programs):
    """A closed pipe where nothing ends the program by a signal: Windows, which has no
    SIGPIPE, and elsewhere where it is ignored (Python ignores it, and the child inherits
    that). The same words on both."""
    rfd, wfd = os.pipe()
    os.close(rfd)
    try:
        r = subprocess.run(programs.command("lobtab"), input=b"90 1000", stdout=wfd, stderr=subprocess.PIPE,
                           env=programs.env, timeout=60, restore_signals=False)
    finally:
        os.close(wfd)
    assert (r.returncode, r.stderr) == (
        1, programs.lines(b"lobtab: zapis na standardni vystup selhal: roura je uzavrena\n"))


@pytest.mark.parametrize("program, steps, tail", [
    ("lobtab", [(b"Zadej uhel hodu:", b"0\n"), (b"Zadej pocatecni rychlost.", b"10\n")],
     b"T=0.10 s, Vyska=-0.05 m, Vzdalenost = 1.00 m.\r\n"),
    ("numfold", [(b"Zadejte cislo:", b"987\n")], b"numfold je 24"),
    ("posloupnost", [(references.POSLOUPNOST_PROMPT.replace(b"\n", b"\r\n"), b"5 7\n"), (b"", b"0 0\n")],
     b"Prumer:4.000000\r\n"),
], ids=["lobtab", "numfold", "posloupnost"])
def test_prompts_on_a_terminal(programs, posix, program, steps, tail):
    """On a terminal each prompt is visible before the answer is typed."""
    ok, detail = pty_session.converse(programs.command(program), steps, tail)
    assert ok, detail
