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
