"""docs/departments.md lists exactly the department codes the library accepts."""

import re
import subprocess
import sys
from pathlib import Path

import pytest

import vazazade

ROOT = Path(__file__).resolve().parents[2]
PAGE = ROOT / "docs" / "departments.md"


def listed_codes():
    rows = [line for line in PAGE.read_text(encoding="utf-8").splitlines()
            if re.match(r"\| [A-Z] \|", line)]
    return [code for row in rows for code in re.findall(r"`([A-Z&]+)`", row)]


def course_requirement(code):
    return f'SELECT 1 FROM {code} 1000 : "x";'


def test_page_is_generated_from_the_current_catalog():
    generator = ROOT / "tools" / "gen_departments_doc.py"
    run = subprocess.run([sys.executable, str(generator), "--check"],
                         capture_output=True, text=True, check=False)
    assert run.returncode == 0, run.stderr


def test_every_listed_code_is_accepted():
    codes = listed_codes()
    assert codes, "no codes found in the page's table"
    for code in codes:
        vazazade.parse(course_requirement(code))


@pytest.mark.parametrize("replacement", ["Q", "X", "&"])
def test_codes_next_to_listed_ones_are_refused_unless_listed(replacement):
    codes = set(listed_codes())
    neighbours = {code[:-1] + replacement for code in codes} - codes
    for code in sorted(neighbours):
        with pytest.raises(ValueError, match="does not exist in Zorv's course catalog"):
            vazazade.parse(course_requirement(code))
