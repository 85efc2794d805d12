"""The console: arguments, prompts on a terminal."""
import pytest

import pty_session
import references


def test_arguments_are_ignored(programs):
    r = programs.run("numfold", b"12\n", "--help", "x")
    assert r.stdout == b"Zadejte cislo:numfold je 3" and r.returncode == 0, r.stdout


@pytest.mark.parametrize("program, steps, tail", [
    ("lobtab", [(b"Zadej uhel hodu:", b"0\n"), (b"Zadej pocatecni rychlost.", b"10\n")],
     b"T=0.10 s, Vyska=-0.05 m, Vzdalenost = 1.00 m.\r\n"),
    ("numfold", [(b"Zadejte cislo:", b"987\n")], b"numfold je 24"),
    ("posloupnost", [(references.POSLOUPNOST_PROMPT.replace(b"\n", b"\r\n"), b"5 7\n"), (b"", b"0 0\n")],
     b"Prumer:4.000000\r\n"),
], ids=["lobtab", "numfold", "posloupnost"])
def test_prompts_on_a_terminal(programs, posix, program, steps, tail):
    """On a terminal each prompt is visible before the answer is typed."""
    status, shown = pty_session.screen_of(programs.command(program), steps)
    assert status == 0 and shown.endswith(tail), shown[-400:]
