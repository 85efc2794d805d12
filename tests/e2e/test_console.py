"""The console: arguments, prompts on a terminal, the window of a console of its own."""
import os
import re
import termios
import time

import pytest


def test_arguments_are_ignored(programs):
    r = programs.run("numfold", b"12\n", "--help", "x")
    assert r.stdout == b"Zadejte cislo:numfold je 3" and r.returncode == 0, r.stdout


def test_prompts_on_a_terminal(programs, posix, sample):
    """On a terminal each prompt is visible before the answer is typed."""
    steps, tail = sample.on_terminal()
    status, shown = programs.screen_of(programs.command(sample.program), steps)
    assert status == 0 and shown.endswith(tail), shown[-400:]


# A console window made for the program alone (as a double-click makes one) closes as the
# program ends, so there the program asks for Enter first; wine makes such a console for
# `wine x.exe` on a terminal. Through a pipe there is no console, and under `cmd /c` the
# console is cmd's too: no question there.
CLOSE_WINDOW = b"Stisknete Enter pro zavreni okna."


def console_text(screen):
    """What wine's console shows, without its cursor escapes and carriage returns."""
    return re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", screen).replace(b"\r", b"")


def when_read(answer):
    """Types the answer once wine's console reads the terminal: it turns the terminal's echo off
    then, which may come after the prompt is shown (typed before, the answer would be echoed by
    the terminal and lost to the program)."""
    def type_answer(fd):
        deadline = time.monotonic() + 20
        while termios.tcgetattr(fd)[3] & termios.ECHO and time.monotonic() < deadline:
            time.sleep(0.01)
        os.write(fd, answer)
    return type_answer


def typed_on_console(steps):
    """The steps of a sample as typed on wine's console: Enter is a carriage return."""
    return [(shown.replace(b"\r\n", b"\n").split(b"\n")[-1], when_read(answer.replace(b"\n", b"\r")))
            for shown, answer in steps]


def asked_to_close(screen):
    """What the console showed before the question, which must stand on a line of its own."""
    before, asked, _ = console_text(screen).partition(CLOSE_WINDOW)
    assert asked and before.endswith(b"\n"), screen[-400:]
    return before


def test_own_console_window_waits_for_enter_after_the_result(programs, windows, sample):
    status, shown = programs.screen_of(programs.command(sample.program),
                                          typed_on_console(sample.steps) + [(CLOSE_WINDOW, b"\r")])
    last = sample.on_terminal()[1].replace(b"\r\n", b"\n").rstrip(b"\n")
    assert status == 0 and asked_to_close(shown).endswith(last + b"\n"), shown[-400:]


@pytest.mark.parametrize("program, prompt", [("lobtab", b"hodu:"), ("posloupnost", b"nulami:")])
def test_own_console_window_waits_for_enter_after_a_failure(programs, windows, program, prompt):
    status, shown = programs.screen_of(programs.command(program), [(prompt, when_read(b"x\r")), (CLOSE_WINDOW, b"\r")])
    message = program.encode() + b': radek 1: ocekavano cele cislo, nalezeno "x"\n'
    assert status == 1 and asked_to_close(shown).endswith(message), shown[-400:]


def test_own_console_window_stays_until_enter(programs, windows):
    got, shown = programs.screen_of(programs.command("numfold"), [(b"cislo:", when_read(b"987\r"))], timeout=10)
    assert got is None and console_text(shown).endswith(b"numfold je 24\n" + CLOSE_WINDOW), shown[-400:]


@pytest.mark.parametrize("how, shell", [("from a file", 'exec "$@" <"$0"'), ("through a pipe", 'cat "$0" | "$@"')])
def test_no_question_where_the_input_is_not_the_console(programs, windows, sample, tmp_path, how, shell):
    """A console of its own that the program writes to but does not read: the input was not
    typed there, so the program ends by itself (under wine, Enter would not reach it)."""
    typed = tmp_path / "typed.txt"
    typed.write_bytes(sample.stdin)
    got, shown = programs.screen_of(["sh", "-c", shell, str(typed)] + programs.command(sample.program), timeout=60)
    last = sample.on_terminal()[1].replace(b"\r\n", b"\n").rstrip(b"\n")
    assert got == 0 and CLOSE_WINDOW not in shown and console_text(shown).rstrip(b"\n").endswith(last), shown[-400:]


def test_no_question_without_a_console_of_its_own(programs, windows, sample):
    # Through pipes: no console at all, and the output byte for byte.
    r = programs.run(sample.program, sample.stdin)
    assert (r.returncode, r.stdout, r.stderr) == (0, programs.lines(sample.stdout), b""), r.stdout[-200:]
    # In a console that cmd shares: the program ends by itself.
    path = "Z:" + os.path.abspath(programs.command(sample.program)[-1]).replace("/", "\\")
    got, shown = programs.screen_of(programs.emulator + ["cmd", "/c", path], typed_on_console(sample.steps))
    assert got == 0 and CLOSE_WINDOW not in shown, shown[-400:]
