"""schema/qor-document.schema.json describes the JSON of every document, and only that."""

import ast
import json
import sys
from pathlib import Path

import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st
from jsonschema import Draft202012Validator

import vazazade

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools"))

import doc_examples  # noqa: E402
from json_edits import delete_at, set_at  # noqa: E402

SCHEMA = json.loads((ROOT / "schema" / "qor-document.schema.json").read_text(encoding="utf-8"))
VALIDATOR = Draft202012Validator(SCHEMA)


def assert_valid(document_json):
    errors = sorted(VALIDATOR.iter_errors(json.loads(document_json)), key=str)
    assert not errors, "\n".join(f"{list(error.absolute_path)}: {error.message}" for error in errors)


def test_schema_is_a_valid_draft_2020_12_schema():
    Draft202012Validator.check_schema(SCHEMA)


def test_documents():
    """Every string constant of the Python tests that parses as a document."""
    texts = set()
    for path in sorted((ROOT / "tests").rglob("*.py")):
        for node in ast.walk(ast.parse(path.read_text(encoding="utf-8"))):
            if isinstance(node, ast.Constant) and isinstance(node.value, str):
                texts.add(node.value)
    documents = []
    for text in sorted(texts):
        try:
            documents.append(vazazade.parse(text))
        except ValueError:
            continue
    # Not only empty documents: the worked example of the module tests is there.
    assert any(json.loads(document.json())["requirements"] for document in documents)
    for document in documents:
        assert_valid(document.json())
        assert_valid(document.json_pretty())


def test_example_files():
    paths = sorted((ROOT / "examples").glob("*.qor"))
    assert paths
    for path in paths:
        externs = path.with_suffix(".externs.json")
        text = path.read_text(encoding="utf-8")
        try:
            if externs.exists():
                document = vazazade.parse_with_externals(
                    text, json.loads(externs.read_text(encoding="utf-8")))
            else:
                document = vazazade.parse(text)
        except ValueError:
            continue  # the example of a mistake
        assert_valid(document.json())


@pytest.mark.parametrize("page", ["README.md", "docs/language.md", "docs/json.md"])
def test_documents_of_the_guides(page):
    outputs = [doc_examples.actual_output(example)
               for example in doc_examples.examples((ROOT / page).read_text(encoding="utf-8"))]
    for kind, output in outputs:
        if kind == "json":
            assert_valid(output)


# Generated documents that the library must accept: every selector function,
# both query types, ranges, nesting, variables and the number limits.
departments = st.sampled_from(["MATH", "CSCI", "A&S", "C&I", "ART", "ZOOL"])
courses = st.builds(lambda code, number, lab: f"{code} {number:04d}{'L' if lab else ''}",
                    departments, st.integers(0, 9999), st.booleans())
strings = st.text(st.characters(exclude_characters="\r\n", codec="utf-8"), max_size=6).map(
    lambda text: '"' + text.replace('"', '""') + '"')
calls = st.one_of(
    courses,
    st.builds("CLASS({})".format, courses),
    st.builds("PLACEMENT({})".format, strings),
    st.builds("TAG({})".format, strings),
    st.builds("DIST({})".format, strings),
    st.builds("TAG_DEPT({}, {})".format, strings, strings),
    st.builds("DIST_DEPT({}, {})".format, strings, strings),
    st.builds("RANGE({}, {})".format, courses, courses),
    st.builds("RANGE_DIST({}, {}, {})".format, courses, courses, strings),
    st.builds("range_tag({}, {}, {})".format, courses, courses, strings),
    st.sampled_from(["$one", "$list", "CLASS($course)", "TAG($text)"]),
)


def quantities(lowest):
    single = st.integers(max(lowest, 1), 65535).map(str)
    many = st.tuples(st.integers(lowest, 65535), st.integers(lowest, 65535)).map(
        lambda ends: f"{min(ends)}-{max(ends)}")
    return st.one_of(single, many, st.just("$count"))


def queries(keywords, lowest, selector):
    return st.builds(lambda keyword, quantity, chosen: f"{keyword} {quantity} FROM {chosen}",
                     st.sampled_from(keywords), quantities(lowest), selector)


# A list's elements are single selectors: calls or nested queries, whose own
# selector may be a list again.
single_selectors = st.deferred(lambda: st.one_of(calls, calls, queries(["SELECT"], 0, selectors)))
selectors = st.deferred(lambda: st.one_of(
    single_selectors,
    st.lists(single_selectors, min_size=1, max_size=3).map(lambda items: "[" + ", ".join(items) + "]"),
))
requirements = st.builds(
    lambda query, description, priority: f"{query} : {description}{priority};",
    queries(["SELECT", "LIMIT"], 1, selectors),
    st.one_of(strings, st.just("$text")),
    st.sampled_from(["", " : 0", " : 7", " : 65535", " : $count"]),
)
PRELUDE = (
    "extern $list;\n$one = TAG(\"W\");\n$course = ECON 1100L;\n$text = \"a \"\"b\"\"\";\n"
    "$count = 2;\n"
)
EXTERNS = {"$list": "[CLASS(MATH 1200), SELECT 0-1 FROM RANGE(MATH 3000, MATH 3999)]"}


@settings(deadline=None, max_examples=300, suppress_health_check=[HealthCheck.too_slow])
@given(st.lists(requirements, max_size=4).map("\n".join))
def test_generated_documents(body):
    document = vazazade.parse_with_externals(PRELUDE + body, EXTERNS)
    assert_valid(document.json())


def requirement_with_every_shape():
    return json.loads(vazazade.parse_with_externals(
        PRELUDE + 'LIMIT 2-3 FROM [$list, TAG_DEPT("W", "CSCI"), RANGE(MATH 1000, MATH 2000),'
        ' SELECT 1 FROM DIST("Arts")] : "x" : 4;', EXTERNS).json())


REQ = ["requirements", 0]
QUERY = REQ + ["query"]
FIRST_CLASS = QUERY + ["selector", 0, "Class"]
NESTED = QUERY + ["selector", 1, "Query"]

WRONG_SHAPES = [
    ("version missing", delete_at(["version"])),
    ("extra member at the root", set_at(["comment"], "x")),
    ("priority missing", delete_at(REQ + ["priority"])),
    ("priority above 65535", set_at(REQ + ["priority"], 65536)),
    ("negative priority", set_at(REQ + ["priority"], -1)),
    ("priority as a string", set_at(REQ + ["priority"], "4")),
    ("priority with a fraction", set_at(REQ + ["priority"], 1.5)),
    ("description with a line break", set_at(REQ + ["description"], "a\nb")),
    ("description ending in a line break", set_at(REQ + ["description"], "a\n")),
    ("unknown query type", set_at(QUERY + ["type"], "Select ")),
    ("top-level range from zero", set_at(QUERY + ["quantity"], {"Many": {"from": 0, "to": 3}})),
    ("single zero", set_at(QUERY + ["quantity"], {"Single": 0})),
    ("quantity with both forms", set_at(QUERY + ["quantity"], {"Single": 1, "Many": {"from": 1, "to": 2}})),
    ("empty selector list", set_at(QUERY + ["selector"], [])),
    ("unknown selector variant", set_at(QUERY + ["selector", 0], {"Course": {}})),
    ("selector with two variants", set_at(QUERY + ["selector", 0], {"Tag": "a", "Dist": "b"})),
    ("lab as a number", set_at(FIRST_CLASS + ["lab"], 1)),
    ("course number of five digits", set_at(FIRST_CLASS + ["course_number"], 12000)),
    ("lower-case department", set_at(FIRST_CLASS + ["department_id"], "math")),
    ("department of five letters", set_at(FIRST_CLASS + ["department_id"], "MATHS")),
    ("department ending in a line break", set_at(FIRST_CLASS + ["department_id"], "MAT\n")),
    ("extra member in a class", set_at(FIRST_CLASS + ["section"], "A")),
    ("nested LIMIT", set_at(NESTED + ["type"], "Limit")),
    ("range without its end", delete_at(QUERY + ["selector", 3, "Range", "to"])),
    ("tag code with a number", set_at(QUERY + ["selector", 2, "TagCode", "code"], 12)),
]


@pytest.mark.parametrize("change", [change for _, change in WRONG_SHAPES],
                         ids=[name for name, _ in WRONG_SHAPES])
def test_wrong_shapes_are_rejected(change):
    document = requirement_with_every_shape()
    assert VALIDATOR.is_valid(document)
    change(document)
    assert not VALIDATOR.is_valid(document)
