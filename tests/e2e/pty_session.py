"""A program run on a pseudo-terminal: wait for each prompt before typing the answer."""
import os
import pty
import select
import time


def converse(cmd, steps, tail, timeout=30):
    """steps: (text that must be on the screen, then the answer to type). Returns (ok, detail)."""
    pid, fd = pty.fork()
    if pid == 0:
        os.execvp(cmd[0], cmd)
    screen = b""
    deadline = time.monotonic() + timeout

    def wait_for(text):
        nonlocal screen
        while text not in screen:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                return False
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                return False
            if not chunk:
                return False
            screen += chunk
        return True

    ok = True
    for prompt, answer in steps:
        if not wait_for(prompt):
            ok = False
            break
        os.write(fd, answer)
    ok = ok and wait_for(tail)
    try:
        os.kill(pid, 9) if not ok else None
    finally:
        _, status = os.waitpid(pid, 0)
        os.close(fd)
    ok = ok and os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0
    return ok, repr(screen[-400:])


def screen_of(cmd, steps, timeout=30):
    """Runs cmd on a pseudo-terminal that is its standard input, output and error, as in a
    terminal window; steps as for converse. Returns (exit status or None, everything the
    terminal showed, the echo of what was typed included)."""
    pid, fd = pty.fork()
    if pid == 0:
        os.execvp(cmd[0], cmd)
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

    for prompt, answer in steps:
        while prompt not in screen:
            if not read_some():
                break
        os.write(fd, answer)
    while read_some():
        pass
    while (done := os.waitpid(pid, os.WNOHANG))[0] == 0 and time.monotonic() < deadline:
        time.sleep(0.01)
    if done[0] == 0:
        os.kill(pid, 9)
        done = os.waitpid(pid, 0)
    os.close(fd)
    status = done[1]
    return (os.WEXITSTATUS(status) if os.WIFEXITED(status) else None), screen
