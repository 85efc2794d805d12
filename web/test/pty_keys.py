"""What a program reads, and what the terminal echoes, when keys are typed on a Linux terminal
in canonical mode: the keys (bytes on standard input) are written to a pseudo-terminal set up
by `stty sane iutf8`, a child reads it as a program would until the end of its input, and the
result is printed as JSON, {"read": [byte...], "echo": [byte...]}:

    printf '12 34\\x17\\r' | python3 web/test/pty_keys.py

Two Ctrl+D are typed after the keys: one hands over a partial line, the other ends the input.
The keys must not stop the child (no Ctrl+C)."""
import json
import os
import pty
import select
import subprocess
import sys

keys = sys.stdin.buffer.read() + b"\x04\x04"
ready_r, ready_w = os.pipe()
data_r, data_w = os.pipe()
pid, master = pty.fork()
if pid == 0:
    os.close(ready_r)
    os.close(data_r)
    subprocess.run(["stty", "sane", "iutf8"], check=True)
    os.write(ready_w, b"r")
    while True:
        chunk = os.read(0, 1 << 16)
        if not chunk:
            break
        os.write(data_w, chunk)
    os._exit(0)
os.close(ready_w)
os.close(data_w)
os.read(ready_r, 1)
os.write(master, keys)

read, echo = b"", b""
open_fds = {master, data_r}
while open_fds:
    for fd in select.select(list(open_fds), [], [], 10)[0]:
        try:
            chunk = os.read(fd, 1 << 16)
        except OSError:  # the pty's other side is closed
            chunk = b""
        if not chunk:
            open_fds.discard(fd)
        elif fd == master:
            echo += chunk
        else:
            read += chunk
os.waitpid(pid, 0)
json.dump({"read": list(read), "echo": list(echo)}, sys.stdout)
