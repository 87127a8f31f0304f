"""The example requirement files: the valid ones parse, the mistake is reported."""

import json
from pathlib import Path

import pytest

import vazazade

EXAMPLES = Path(__file__).resolve().parents[2] / "examples"

# File name, and the end of its error report (None for a valid file).
CASES = [
    ("requirements.qor", None),
    ("biology-bs.qor", None),
    ("history-ba.qor", None),
    ("general-education.qor", None),
    ("typical-mistake.qor",
     "this department does not exist in Zorv's course catalog (Did you mean: PHIL)"),
]


def externs_for(path):
    """The extern values kept beside an example, as NAME.externs.json."""
    values = path.with_suffix(".externs.json")
    return json.loads(values.read_text(encoding="utf-8")) if values.exists() else {}


def test_every_example_is_listed():
    assert sorted(path.name for path in EXAMPLES.glob("*.qor")) == sorted(name for name, _ in CASES)


@pytest.mark.parametrize("name, report_end", CASES)
def test_example(name, report_end):
    path = EXAMPLES / name
    text = path.read_text(encoding="utf-8")
    if report_end is None:
        document = vazazade.parse_with_externals(text, externs_for(path))
        assert json.loads(document.json())["requirements"]
    else:
        with pytest.raises(ValueError) as raised:
            vazazade.parse_with_externals(text, externs_for(path))
        assert str(raised.value).endswith(report_end)


def test_general_education_needs_its_extern_values():
    text = (EXAMPLES / "general-education.qor").read_text(encoding="utf-8")
    with pytest.raises(ValueError, match="extern variable `\\$writing` was declared but not provided"):
        vazazade.parse(text)
