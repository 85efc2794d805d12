"""What a program writes to standard output for the input on standard input, from the
end-to-end tests' independent references (tests/e2e/references.py):

    python3 web/test/expected.py NAME < input > output

Tables longer than the references' usual limit are computed too (lobtab 45 27750 takes some
seconds)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
import references  # noqa: E402

name = sys.argv[1]
data = sys.stdin.buffer.read()
if name == "lobtab":
    out, how = references.lobtab(data, longest=1 << 20)
else:
    out, how = getattr(references, name)(data)
sys.stdout.buffer.write(out)
sys.exit(0 if how is None else 1)
