"""schema/qor-audit.schema.json describes the audit's JSON: the example of docs/audit.md and
every audit the module gives."""

import json
import re
from pathlib import Path

import pytest
from jsonschema import Draft202012Validator

import vazazade
from json_edits import set_at

ROOT = Path(__file__).resolve().parents[2]
SCHEMA = json.loads((ROOT / "schema" / "qor-audit.schema.json").read_text(encoding="utf-8"))
VALIDATOR = Draft202012Validator(SCHEMA)


def errors_of(value):
    return sorted(f"{list(error.absolute_path)}: {error.message}"
                  for error in VALIDATOR.iter_errors(value))


def documented_result():
    page = (ROOT / "docs" / "audit.md").read_text(encoding="utf-8")
    section = page[page.index("## The result"):]
    return json.loads(re.search(r"```json\n(.*?)```", section, re.S).group(1))


def test_schema_is_a_valid_draft_2020_12_schema():
    Draft202012Validator.check_schema(SCHEMA)


def test_the_documented_result():
    assert errors_of(documented_result()) == []


WRONG_SHAPES = [
    ("unknown status", set_at(["requirements", 0, "status"], "done")),
    ("limit status on a select", set_at(["requirements", 0, "status"], "limit")),
    ("unit naming two items", set_at(["requirements", 0, "units", 0], {"course": 0, "placement": 1})),
    ("group without its count's meaning",
     set_at(["requirements", 3, "units", 0], {"query": 1, "count": 1, "units": [{"placement": 2}]})),
    ("cap listed as a unit",
     set_at(["requirements", 1, "units", 2], {"query": 2, "cap": 1, "held": 1})),
    ("cap without what it holds", set_at(["requirements", 1, "caps", 0], {"query": 2, "cap": 1})),
    ("caps written empty", set_at(["requirements", 1, "caps"], [])),
    ("group progress missing", lambda result: result["value"].pop("group_progress")),
    ("unmet query needing nothing", set_at(["requirements", 3, "unmet_queries", 0, "needed"], 0)),
    ("negative index", set_at(["requirements", 0, "units", 0], {"course": -1})),
    ("count missing", lambda result: result["requirements"][0].pop("count")),
    ("extra member", set_at(["comment"], "x")),
    ("unknown unused reason", set_at(["unused", 0, "reason"], "unknown")),
    ("course text of five letters", set_at(["courses", 0, "text"], "MATHS 1210")),
]


@pytest.mark.parametrize("change", [change for _, change in WRONG_SHAPES],
                         ids=[name for name, _ in WRONG_SHAPES])
def test_wrong_shapes_are_refused(change):
    result = documented_result()
    change(result)
    assert errors_of(result) != []


RECORD = {"courses": [{"course": "PHIL 1010"}, {"course": "PHIL 1020", "in_progress": True},
                      {"course": "PHIL1030"}, {"course": "ART 1000", "tags": ["W"]},
                      {"course": "PHIL 1100", "repeatable": True}, {"course": "PHIL 1100"}],
          "placements": ["AP", "AP"]}
DOCUMENTS = [
    'SELECT 1 FROM [PHIL 1010, PHIL 1020] : "A";\nSELECT 2 FROM [PHIL 1010, PHIL 1030] : "B";',
    'SELECT 2-3 FROM [RANGE(PHIL 1000, PHIL 1999), SELECT 0-1 FROM TAG("W")] : "C" : 2;\n'
    'LIMIT 1 FROM PHIL 1010 : "cap";\nSELECT 1 FROM [PLACEMENT("AP"), SELECT 1 FROM MATH 1210] : "";',
    'SELECT 1 FROM [SELECT 2 FROM [PHIL 1010, PHIL 1020], SELECT 2 FROM [ART 1000, ART 2000]] : "one";\n'
    'SELECT 2 FROM [RANGE(PHIL 1000, PHIL 1999), SELECT 1 FROM [SELECT 2 FROM TAG("W"), PLACEMENT("AP")],\n'
    '    SELECT 0-0 FROM PHIL 1030] : "groups and caps";',
    "// nothing to meet",
]


@pytest.mark.parametrize("text", DOCUMENTS)
@pytest.mark.parametrize("share", [False, True])
def test_audits_of_the_module(text, share):
    audit = pytest.importorskip("vazazade.audit")
    result = audit.audit(vazazade.parse(text), RECORD, share=share)
    assert errors_of(json.loads(result.json())) == []
    assert json.loads(result.json_pretty()) == json.loads(result.json())
