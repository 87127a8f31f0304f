"""Any text either parses into a document with consistent JSON or raises ValueError."""

import json

from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

import vazazade
from project_version import VERSION

FRAGMENTS = [
    "SELECT", "LIMIT", "FROM", "1", "0", "2-3", "0-1", "70000", "CLASS(", "TAG(", "TAG_DEPT(",
    "RANGE(", "RANGE_DIST(", "RANGE_TAG(", "PLACEMENT(", "DIST(", "DIST_DEPT(", "Foo(", "MATH 1200",
    "ECON 1100L", "QQQQ 1000", "ma 1", ")", "[", "]", ",", ":", '"x"', '"a""b"', '"\u00e9\t"', ";",
    "$a", "$b", "=", "extern", " ", "\n", "\r\n", "\t", "//c\n",
]

qor_like_text = st.lists(st.sampled_from(FRAGMENTS), max_size=40).map("".join)

# Documents shaped like real ones, so that most of them reach the builders.
class_arguments = st.sampled_from(["MATH 1200", "ECON 1100L", "QQQQ 1000", "MA 1200", "M&E 0001"])
function_arguments = st.one_of(
    class_arguments, st.sampled_from(['"W"', '""', '"a""b"', '"\u00e9"', "$v", "$s"])
)
function_calls = st.builds(
    lambda name, arguments: name + "(" + ", ".join(arguments) + ")",
    st.sampled_from(
        ["CLASS", "PLACEMENT", "TAG", "TAG_DEPT", "RANGE", "DIST", "DIST_DEPT", "RANGE_DIST",
         "RANGE_TAG", "tag", "Foo"]
    ),
    st.lists(function_arguments, min_size=1, max_size=3),
)
quantities = st.sampled_from(["1", "0", "2-3", "3-2", "0-1", "70000", "$q", "$s"])
selectors = st.recursive(
    st.one_of(function_calls, class_arguments, st.sampled_from(["$v", "$s", "$q"])),
    lambda inner: st.one_of(
        st.builds(lambda keyword, quantity, selector: keyword + " " + quantity + " FROM " + selector,
                  st.sampled_from(["SELECT", "LIMIT"]), quantities, inner),
        st.lists(inner, min_size=1, max_size=3).map(lambda items: "[" + ", ".join(items) + "]"),
    ),
    max_leaves=8,
)
values = st.one_of(selectors, quantities.filter(lambda q: not q.startswith("$")), class_arguments,
                   st.just('"text"'))
structured_documents = st.builds(
    lambda v, q, keyword, quantity, selector, priority: (
        "$v = " + v + ";\n$q = " + q + ';\n$s = "s";\n' + keyword + " " + quantity + " FROM "
        + selector + ' : "d"' + priority + ";"
    ),
    values, values, st.sampled_from(["SELECT", "LIMIT"]), quantities, selectors,
    st.sampled_from(["", " : 2", " : 70000", " : $q", " : $s"]),
)

PROPERTY_SETTINGS = settings(
    deadline=None, max_examples=500, suppress_health_check=[HealthCheck.too_slow]
)


def check_document(text):
    try:
        result = vazazade.parse(text)
    except ValueError as error:
        assert len(error.args) == 1 and isinstance(error.args[0], str)
        return
    compact = json.loads(result.json())
    assert json.loads(result.json_pretty()) == compact
    assert compact["version"] == result.version() == VERSION
    assert str(result).startswith("ParseResult { parsed_qor_file: QORQueryFile { ")


@PROPERTY_SETTINGS
@given(st.text(alphabet=st.characters(blacklist_categories=["Cs"]), max_size=200))
def test_any_text(text):
    check_document(text)


@PROPERTY_SETTINGS
@given(qor_like_text)
def test_qor_like_text(text):
    check_document(text)


@PROPERTY_SETTINGS
@given(qor_like_text)
def test_qor_like_requirement(selector):
    check_document("SELECT 1 FROM " + selector + ' : "d";')


@PROPERTY_SETTINGS
@given(structured_documents)
def test_structured_documents(text):
    check_document(text)


@PROPERTY_SETTINGS
@given(qor_like_text)
def test_extern_values(expr):
    try:
        debug_text = vazazade.parse_extern_value(expr)
    except ValueError:
        return
    assert debug_text.startswith(("SelectorList(", "Selector(", "Quantity(", "String(", "Class("))
