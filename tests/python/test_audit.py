"""vazazade.audit: the degree audit from Python, against the qor command line."""

import collections
import json
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

import vazazade
import vazazade.audit
from vazazade.audit import AuditResult, audit

QOR_PROGRAM = Path(sys.executable).parent / "qor"

# Greedy claiming in document order gives PHIL 1010 to the first requirement
# and fails the second; the exact audit meets both.
GREEDY_TRAP = (
    'SELECT 1 FROM [CLASS(PHIL 1010), CLASS(PHIL 1020)] : "One of two";\n'
    'SELECT 2 FROM [CLASS(PHIL 1010), CLASS(PHIL 1030)] : "Both of two";\n'
)
GREEDY_RECORD = {"courses": [{"course": "PHIL 1010"}, {"course": "PHIL 1020"}, {"course": "PHIL 1030"}]}

EXTERN_DOCUMENT = 'extern $labs;\nSELECT 2 FROM $labs : "Labs";\nSELECT 1 FROM TAG("W") : "Writing";\n'
EXTERNALS = {"$labs": '[TAG("Lab"), PLACEMENT("AP Biology")]'}
EXTERN_RECORD = {
    "courses": [{"course": "CHEM 1210", "tags": ["Lab"]}, {"course": "ENGL 1010", "in_progress": True}],
    "placements": ["AP Biology"],
}
EXTERN_CATALOG = {"ENGL 1010": {"tags": ["W"]}}


def units(result):
    return [requirement.get("units") for requirement in json.loads(result.json())["requirements"]]


def test_greedy_trap_is_satisfied():
    result = audit(GREEDY_TRAP, GREEDY_RECORD)
    assert isinstance(result, AuditResult)
    assert (result.satisfied, result.optimal) == (True, True)
    assert units(result) == [[{"course": 1}], [{"course": 0}, {"course": 2}]]
    assert json.loads(result.json_pretty()) == json.loads(result.json())
    assert str(result) and "\x1b[" not in str(result)


def outputs(result):
    return result.json(), result.json_pretty(), str(result), result.satisfied, result.optimal


def test_record_and_catalog_as_mapping_or_as_text():
    expected = outputs(audit(EXTERN_DOCUMENT, EXTERN_RECORD, catalog=EXTERN_CATALOG, externals=EXTERNALS))
    assert expected[3] is True
    record_text, catalog_text = json.dumps(EXTERN_RECORD), json.dumps(EXTERN_CATALOG)
    # A mapping that is not a dict, nested too.
    mapping = collections.ChainMap({"courses": EXTERN_RECORD["courses"]}, {"placements": ["AP Biology"]})
    for record, catalog in [(record_text, catalog_text), (mapping, collections.ChainMap(EXTERN_CATALOG))]:
        assert outputs(audit(EXTERN_DOCUMENT, record, catalog=catalog, externals=EXTERNALS)) == expected
    # Without the catalog, ENGL 1010 carries no tag.
    assert audit(EXTERN_DOCUMENT, EXTERN_RECORD, externals=EXTERNALS).satisfied is False


def test_parsed_document_text_and_externals_agree():
    parsed = vazazade.parse_with_externals(EXTERN_DOCUMENT, EXTERNALS)
    from_text = audit(EXTERN_DOCUMENT, EXTERN_RECORD, externals=EXTERNALS, catalog=EXTERN_CATALOG)
    assert outputs(audit(parsed, EXTERN_RECORD, catalog=EXTERN_CATALOG)) == outputs(from_text)
    plain = vazazade.parse(GREEDY_TRAP)
    assert outputs(audit(plain, GREEDY_RECORD)) == outputs(audit(GREEDY_TRAP, GREEDY_RECORD))


def test_share_lets_a_course_serve_two_requirements():
    document = 'SELECT 1 FROM CLASS(MATH 1210) : "Calculus";\nSELECT 1 FROM TAG("Q") : "Quantitative";\n'
    record = {"courses": [{"course": "MATH 1210", "tags": ["Q"]}]}
    assert audit(document, record).satisfied is False
    assert audit(document, record, share=True).satisfied is True


@pytest.mark.parametrize(
    "record, named",
    [
        ('{"courses": [{"course": "MATH 1210"}, {"course": "MTH 12"}]}', "courses[1]"),
        ('{"courses": [{"course": "MATH 1210", "tags": "Q"}]}', "courses[0]"),
        ('{"placements": ["A", 3]}', "placements[1]"),
        ('{"courses": [', "record"),
        ("[]", "record"),
    ],
)
def test_bad_record_raises_value_error_naming_the_entry(record, named):
    with pytest.raises(ValueError, match=r"^record") as raised:
        audit(GREEDY_TRAP, record)
    assert named in str(raised.value)


def test_bad_catalog_raises_value_error():
    with pytest.raises(ValueError, match=r"^catalog"):
        audit(GREEDY_TRAP, GREEDY_RECORD, catalog='{"MATH 1210": {"dists": [1]}}')


def test_invalid_document_raises_the_parse_error():
    broken = "SELECT FROM CLASS(MATH 1200);"
    with pytest.raises(ValueError) as parsed:
        vazazade.parse(broken)
    with pytest.raises(ValueError) as audited:
        audit(broken, GREEDY_RECORD)
    assert str(audited.value) == str(parsed.value)
    with pytest.raises(ValueError) as parsed:
        vazazade.parse_with_externals(EXTERN_DOCUMENT, {"$labs": "SELECT"})
    with pytest.raises(ValueError) as audited:
        audit(EXTERN_DOCUMENT, EXTERN_RECORD, externals={"$labs": "SELECT"})
    assert str(audited.value) == str(parsed.value)


@pytest.mark.parametrize(
    "arguments, keywords",
    [
        ((b"SELECT 1 FROM TAG(\"W\");", GREEDY_RECORD), {}),
        ((GREEDY_TRAP, 3), {}),
        ((GREEDY_TRAP, [GREEDY_RECORD]), {}),
        ((GREEDY_TRAP, GREEDY_RECORD), {"catalog": ["MATH 1210"]}),
        ((GREEDY_TRAP, GREEDY_RECORD), {"share": 1}),
        ((GREEDY_TRAP, GREEDY_RECORD), {"externals": {"$labs": 1}}),
        ((GREEDY_TRAP, GREEDY_RECORD), {"externals": [("$labs", "1")]}),
        ((GREEDY_TRAP, {"courses": {"not", "json"}}), {}),
        ((GREEDY_TRAP,), {}),
        ((GREEDY_TRAP, GREEDY_RECORD, None), {}),
    ],
)
def test_wrong_types_raise_type_error(arguments, keywords):
    with pytest.raises(TypeError):
        audit(*arguments, **keywords)


def test_externals_with_a_parsed_document_raise_type_error():
    with pytest.raises(TypeError, match="externals"):
        audit(vazazade.parse(GREEDY_TRAP), GREEDY_RECORD, externals={})


def test_private_module_checks_its_arguments():
    from vazazade import _audit

    with pytest.raises(TypeError, match="missing 1 required positional argument: 'share'"):
        _audit.audit(GREEDY_TRAP, False, None, "{}", None)
    with pytest.raises(TypeError, match="argument 'share'"):
        _audit.audit(GREEDY_TRAP, False, None, "{}", None, 0)
    with pytest.raises(TypeError, match="externals"):
        _audit.audit(vazazade.parse(GREEDY_TRAP).json(), True, {}, "{}", None, False)


def test_outputs_are_those_of_qor_audit(tmp_path):
    (tmp_path / "plan.qor").write_text(EXTERN_DOCUMENT, encoding="utf-8")
    (tmp_path / "record.json").write_text(json.dumps(EXTERN_RECORD), encoding="utf-8")
    (tmp_path / "catalog.json").write_text(json.dumps(EXTERN_CATALOG), encoding="utf-8")
    for share in (False, True):
        result = audit(EXTERN_DOCUMENT, EXTERN_RECORD, catalog=EXTERN_CATALOG, externals=EXTERNALS, share=share)
        common = ["audit", "plan.qor", "--record", "record.json", "--catalog", "catalog.json",
                  "--extern", "$labs=" + EXTERNALS["$labs"]] + (["--share"] if share else [])
        for arguments, expected in [(common, str(result)), (common + ["--format", "json"], result.json() + "\n")]:
            run = subprocess.run([str(QOR_PROGRAM), *arguments], cwd=tmp_path, capture_output=True, text=True)
            assert (run.returncode, run.stdout, run.stderr) == (0, expected, "")


def test_audit_module_exports_only_its_init_function():
    from vazazade import _audit

    assert Path(_audit.__file__).name.startswith("_audit.abi3.")
    nm = shutil.which("nm")
    if nm is None:
        pytest.skip("nm is not installed")
    listing = subprocess.run([nm, "-D", "--defined-only", _audit.__file__], check=True, capture_output=True, text=True)
    assert [line.split()[-1] for line in listing.stdout.splitlines() if line.strip()] == ["PyInit__audit"]


def test_main_module_face_is_unchanged_by_the_submodule():
    assert vazazade.__all__ == ["parse", "parse_with_externals", "parse_extern_value", "QOR"]
    assert vazazade.audit.__all__ == ["audit", "AuditResult"]
