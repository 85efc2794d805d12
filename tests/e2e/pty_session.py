"""A program run on a pseudo-terminal, as in a terminal window: each answer is typed once its
prompt is on the screen."""
import os
import pty
import select
import signal
import time


def screen_of(cmd, steps=(), timeout=30):
    """Runs cmd on a pseudo-terminal that is its standard input, output and error. steps:
    (text that must be on the screen, then what to type, or a function that is given the
    terminal's other side and types, maybe after changing the terminal's settings), in turn;
    each answer is typed only once its text has been shown, and nothing more is typed after a
    text that does not come. Then the terminal is read until the program closes it. A program
    still running `timeout` seconds after the start is killed. Returns (the exit status, or
    None where the program did not exit by itself; everything the terminal showed, the echo of
    what was typed included)."""
    pid, fd = pty.fork()
    if pid == 0:
        try:
            os.execvp(cmd[0], cmd)
        finally:
            os._exit(127)  # never back into the caller's code in the child
    screen = b""
    deadline = time.monotonic() + timeout

    def read_some():
        nonlocal screen
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            return False
        try:
            chunk = os.read(fd, 4096)
        except OSError:  # the program has ended and closed the terminal
            return False
        screen += chunk
        return bool(chunk)

    done = (0, 0)
    try:
        for prompt, answer in steps:
            while prompt not in screen and read_some():
                pass
            if prompt not in screen:
                break
            answer(fd) if callable(answer) else os.write(fd, answer)
        while read_some():
            pass
        while (done := os.waitpid(pid, os.WNOHANG))[0] == 0 and time.monotonic() < deadline:
            time.sleep(0.01)
    finally:
        if done[0] == 0:
            os.kill(pid, signal.SIGKILL)
            done = os.waitpid(pid, 0)
        os.close(fd)
    status = done[1]
    return (os.WEXITSTATUS(status) if os.WIFEXITED(status) else None), screen
