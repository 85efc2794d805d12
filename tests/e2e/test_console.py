"""The console: arguments, prompts on a terminal."""
import pty_session


def test_arguments_are_ignored(programs):
    r = programs.run("numfold", b"12\n", "--help", "x")
    assert r.stdout == b"Zadejte cislo:numfold je 3" and r.returncode == 0, r.stdout


def test_prompts_on_a_terminal(programs, posix, sample):
    """On a terminal each prompt is visible before the answer is typed."""
    steps, tail = sample.on_terminal()
    status, shown = pty_session.screen_of(programs.command(sample.program), steps)
    assert status == 0 and shown.endswith(tail), shown[-400:]
