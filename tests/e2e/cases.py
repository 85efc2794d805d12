"""Tables of cases for pytest.mark.parametrize, each row named by its first column."""
import re

import pytest


def case_id(name):
    """A name that -k can select: runs of other characters become one '-'."""
    return re.sub(r"[^\w.+-]+", "-", name).strip("-")


def cases(rows):
    return [pytest.param(*row[1:], id=case_id(row[0])) for row in rows]
