"""The example requirement files: the valid ones parse, the mistake is reported."""

import json
import sys
from pathlib import Path

import pytest

import vazazade

ROOT = Path(__file__).resolve().parents[2]
EXAMPLES = ROOT / "examples"
sys.path.insert(0, str(ROOT / "tests" / "cli"))

from qor_run import run_qor  # noqa: E402

# File name, and the end of its error report (None for a valid file).
CASES = [
    ("requirements.qor", None),
    ("biology-bs.qor", None),
    ("history-ba.qor", None),
    ("general-education.qor", None),
    ("typical-mistake.qor",
     "this department does not exist in Zorv's course catalog (Did you mean: PHIL)"),
]

# The error line `qor check` prints for each invalid example, after "PATH:".
ERROR_LINES = {"typical-mistake.qor": "8:21: error: failed parsing selector"}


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


def externs_arguments(path):
    values = path.with_suffix(".externs.json")
    return ["--externs", values] if values.exists() else []


@pytest.mark.parametrize("name, report_end", CASES)
def test_qor_check(name, report_end):
    """`qor check` gives the exit status and the report of the library."""
    path = EXAMPLES / name
    status, out, err = run_qor("check", *externs_arguments(path), path)
    assert err == ""
    if report_end is None:
        assert (status, out) == (0, "checked 1 file: 1 valid, 0 invalid\n")
    else:
        with pytest.raises(ValueError) as raised:
            vazazade.parse_with_externals(path.read_text(encoding="utf-8"), externs_for(path))
        assert status == 1
        assert out == (f"{path}:{ERROR_LINES[name]}\n{raised.value}\n\n"
                       "checked 1 file: 0 valid, 1 invalid\n")


def test_qor_check_over_every_example():
    paths = sorted(EXAMPLES.glob("*.qor"))
    status, out, _ = run_qor("check", "--externs", EXAMPLES / "general-education.externs.json",
                             *paths)
    assert status == 1
    invalid = [line for line in out.splitlines() if ": error: " in line]
    assert invalid == [f"{EXAMPLES / name}:{ERROR_LINES[name]}"
                       for name, end in CASES if end is not None]


# Each example's student record, and whether it meets every requirement
# (None: the document is refused, so there is nothing to audit).
AUDITS = [
    ("requirements.qor", True),
    ("biology-bs.qor", False),
    ("history-ba.qor", True),
    ("general-education.qor", True),
    ("typical-mistake.qor", None),
]


def test_every_example_has_a_record():
    assert sorted(name for name, _ in AUDITS) == sorted(name for name, _ in CASES)
    for name, _ in AUDITS:
        assert (EXAMPLES / name).with_suffix(".record.json").is_file(), name


@pytest.mark.parametrize("name, satisfied", AUDITS)
def test_example_audit(name, satisfied):
    import vazazade.audit

    path = EXAMPLES / name
    record = path.with_suffix(".record.json").read_text(encoding="utf-8")
    catalog = path.with_suffix(".catalog.json")
    catalog_text = catalog.read_text(encoding="utf-8") if catalog.exists() else None
    text = path.read_text(encoding="utf-8")
    if satisfied is None:
        with pytest.raises(ValueError):
            vazazade.audit.audit(text, record, externals=externs_for(path), catalog=catalog_text)
        return
    result = vazazade.audit.audit(text, record, externals=externs_for(path), catalog=catalog_text)
    assert (result.satisfied, result.optimal) == (satisfied, True)


def history_requirement(description):
    """The history example's audit of one requirement, and the texts of the
    record's courses by index."""
    import vazazade.audit

    path = EXAMPLES / "history-ba.qor"
    result = json.loads(vazazade.audit.audit(
        path.read_text(encoding="utf-8"),
        path.with_suffix(".record.json").read_text(encoding="utf-8")).json())
    texts = {course["course"]: course["text"] for course in result["courses"]}
    document = json.loads(vazazade.parse(path.read_text(encoding="utf-8")).json())
    (index,) = [k for k, requirement in enumerate(document["requirements"])
                if requirement["description"] == description]
    return result["requirements"][index], texts


def counted_courses(units):
    """The course indices a requirement's units hold, its groups' included."""
    found = []
    for unit in units:
        if "query" in unit:
            found += counted_courses(unit["units"])
        elif "course" in unit:
            found.append(unit["course"])
    return found


def test_history_meets_its_language_requirement_by_the_spanish_sequence():
    language, texts = history_requirement("Second-year language")
    assert language["status"] == "satisfied"
    assert sorted(texts[i] for i in counted_courses(language["units"])) == ["SPAN 2010", "SPAN 2020"]


@pytest.mark.xfail(strict=True, reason="the record reader does not read `repeatable` yet")
def test_history_counts_both_special_topics_entries():
    # Merged into one item, HIST 3900 would need HIST 4400, still in progress.
    further, _ = history_requirement("Further upper-division history")
    assert (further["status"], counted_courses(further["units"])) == ("satisfied", [14, 15])
