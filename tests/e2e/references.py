"""Independent references of the three programs, shared by the end-to-end tests and the
fuzzers' output check: the input rules, the digit sum, the sequence statistics, and the
trajectory table's exact model (lobtab_model)."""
import re
from fractions import Fraction

from lobtab_model import round_significand, table

INT_MIN, INT_MAX = -2**31, 2**31 - 1
LOBTAB_PROMPTS = (b"Zadej uhel hodu:", b"Zadej pocatecni rychlost.")
NUMFOLD_PROMPT = b"Zadejte cislo:"
POSLOUPNOST_PROMPT = b"Zadejte posloupnost celych cisel zakoncenou 2 nulami:\n"


def read_int(data, pos):
    """The "%d" rules with the range refused: (status, value, position after)."""
    while pos < len(data) and data[pos] in b" \t\n\v\f\r":
        pos += 1
    if pos == len(data):
        return "end", 0, pos
    negative = data[pos:pos + 1] == b"-"
    if data[pos:pos + 1] in (b"-", b"+"):
        pos += 1
    start = pos
    while pos < len(data) and 48 <= data[pos] <= 57:
        pos += 1
    if pos == start:
        return "no_number", 0, pos
    v = int(data[start:pos]) * (-1 if negative else 1)
    if not INT_MIN <= v <= INT_MAX:
        return "out_of_range", 0, pos
    return "ok", v, pos


def digit_sum(line):
    """numfold's total of a line without its line end: each byte, signed, less 48."""
    return sum((b if b < 128 else b - 256) - 48 for b in line)


def numfold(data):
    """numfold's standard output for the input data, and None: every input has a total."""
    line = data.split(b"\n", 1)[0] if b"\n" in data else data
    if b"\n" in data and line.endswith(b"\r"):
        line = line[:-1]
    return NUMFOLD_PROMPT + b"numfold je %d" % digit_sum(line), None


def average(total, count):
    """The average as printed: the exact quotient rounded to 64 bits, then to double."""
    q = round_significand(Fraction(total, count), 64)
    return "%f" % float(round_significand(q, 53))


def statistics(lo, hi, avg):
    """posloupnost's standard output for a sequence with these three results."""
    return POSLOUPNOST_PROMPT + b"Min: %d\nMax: %d\nPrumer:%s\n" % (lo, hi, avg.encode())


def posloupnost(data):
    """posloupnost's standard output for the input data, and None, or the prompt and
    "error" where the input makes it stop with a message."""
    lo, hi, total, count, num, last, pos = INT_MAX, INT_MIN, 0, 0, -1, -1, 0
    while True:
        last = num
        status, v, pos = read_int(data, pos)
        if status == "ok":
            num = v
        elif last != 0 or status == "out_of_range":
            return POSLOUPNOST_PROMPT, "error"
        if not (num == 0 and last == 0):
            total += num
            count += 1
            lo, hi = min(lo, num), max(hi, num)
        if last == 0 and num == 0:
            break
    return statistics(lo, hi, average(total, count)), None


LOBTAB_ROWS = re.compile(rb"(?:T=-?\d+\.\d\d s, Vyska=-?\d+\.\d\d m, Vzdalenost = -?\d+\.\d\d m\.\n)*")
LOBTAB_LAST_HEIGHT = re.compile(rb"Vyska=(-?\d+\.\d\d) m, [^\n]*\n\Z")


class LongTable:
    """The judge of what lobtab printed after its prompts where the table is too long for the
    model, fed piece by piece as it comes, so that a table of gigabytes is never held: rows
    only, the last one at or below the launch height and no other (status 0); or the rows so
    far and the message that the table would never end (status 1). `line_end` is the
    program's."""

    def __init__(self, line_end=b"\n"):
        self._line_end = line_end
        self._partial = b""  # a row not yet ended
        self._rows = 0
        self._last = None  # the height of the last row
        self._well_formed = True
        self._negative_before_last = False

    def feed(self, piece):
        """Takes the next piece of the output; returns False, so that it can be a `consume`
        of Programs.run."""
        data = self._partial + piece
        cut = data.rfind(self._line_end) + len(self._line_end) if self._line_end in data else 0
        body, self._partial = data[:cut].replace(self._line_end, b"\n"), data[cut:]
        if not body:
            return False
        if self._last is not None and self._last.startswith(b"-"):
            self._negative_before_last = True  # rows after one below the launch height
        first_negative = body.find(b"Vyska=-")
        last_row = body.rfind(b"\n", 0, len(body) - 1) + 1
        if 0 <= first_negative < last_row:
            self._negative_before_last = True
        self._well_formed = self._well_formed and LOBTAB_ROWS.fullmatch(body) is not None
        self._rows += body.count(b"\n")
        last = LOBTAB_LAST_HEIGHT.search(body, last_row)
        self._last = last.group(1) if last else None
        return False

    def verdict(self, status, stderr):
        if not (self._well_formed and self._rows and not self._partial and self._last is not None):
            return False
        if status == 0:
            return stderr == b"" and not self._negative_before_last and (
                self._last.startswith(b"-") or self._last == b"0.00")
        return status == 1 and b"nikdy neskoncila" in stderr


def lobtab_long_table(rows, status, stderr):
    """LongTable's verdict on rows, the whole of what lobtab printed after its prompts."""
    judge = LongTable()
    judge.feed(rows)
    return judge.verdict(status, stderr)


def lobtab(data, longest=300):
    """lobtab's standard output for the input data, and None; or the prompts so far and
    "error" where the input makes it stop with a message; or the prompts and
    lobtab_long_table, the judge of the rest, where the table is too long for the model
    (speeds beyond longest)."""
    status, alfa, pos = read_int(data, 0)
    if status != "ok":
        return LOBTAB_PROMPTS[0], "error"
    status, V0, pos = read_int(data, pos)
    if status != "ok":
        return LOBTAB_PROMPTS[0] + LOBTAB_PROMPTS[1], "error"
    if abs(V0) <= longest:
        return table(alfa, V0).encode(), None
    return LOBTAB_PROMPTS[0] + LOBTAB_PROMPTS[1], lobtab_long_table


class Sample:
    """A short run of a program, for the cases that every program takes: `steps` are what a
    terminal shows before each answer and the answer typed, `stdout` all that it prints (with
    '\\n' line ends). A program's sample is found by its name: NAME_sample below."""

    def __init__(self, program, steps, stdout):
        self.program, self.steps, self.stdout = program, steps, stdout

    @property
    def stdin(self):
        return b"".join(answer for _, answer in self.steps)

    def on_terminal(self):
        """The steps, and the last line after the prompts, as a terminal shows them: its line
        ends as CR LF."""
        after = self.stdout[len(b"".join(shown for shown, _ in self.steps)):]
        last = after[after.rstrip(b"\n").rfind(b"\n") + 1:]
        return ([(shown.replace(b"\n", b"\r\n"), answer) for shown, answer in self.steps],
                last.replace(b"\n", b"\r\n"))


def sample(program):
    found = globals().get(program + "_sample")
    if found is None:
        raise LookupError("tests/e2e/references.py has no %s_sample" % program)
    return found


lobtab_sample = Sample("lobtab", [(LOBTAB_PROMPTS[0], b"45\n"), (LOBTAB_PROMPTS[1], b"10\n")], table(45, 10).encode())
numfold_sample = Sample("numfold", [(NUMFOLD_PROMPT, b"987\n")], NUMFOLD_PROMPT + b"numfold je 24")
posloupnost_sample = Sample("posloupnost", [(POSLOUPNOST_PROMPT, b"5 7\n"), (b"", b"0 0\n")],
                            statistics(0, 7, "4.000000"))
