"""Documents parsed through the public API: JSON, pretty JSON and debug text."""

import json

import pytest

import vazazade
from project_version import VERSION

WORKED_EXAMPLE = (
    'SELECT 1-2 FROM [CLASS(MATH 1200), TAG_DEPT("Writing", "ECON"), '
    'SELECT 1 FROM PLACEMENT("Advanced")] : "Core";'
)

WORKED_EXAMPLE_JSON = (
    '{"version":"' + VERSION + '","requirements":[{"query":{"quantity":{"Many":{"from":1,"to":2}},'
    '"type":"Select","selector":[{"Class":{"department_id":"MATH","course_number":1200,'
    '"lab":false}},{"TagCode":{"tag":"Writing","code":"ECON"}},{"Query":{"quantity":'
    '{"Single":1},"type":"Select","selector":[{"Placement":"Advanced"}]}}]},'
    '"description":"Core","priority":1}]}'
)

# (indentation, text) of each line of the pretty form.
WORKED_EXAMPLE_PRETTY_LINES = [
    (0, "{"),
    (2, '"version": "' + VERSION + '",'),
    (2, '"requirements": ['),
    (4, "{"),
    (6, '"query": {'),
    (8, '"quantity": {'),
    (10, '"Many": {'),
    (12, '"from": 1,'),
    (12, '"to": 2'),
    (10, "}"),
    (8, "},"),
    (8, '"type": "Select",'),
    (8, '"selector": ['),
    (10, "{"),
    (12, '"Class": {'),
    (14, '"department_id": "MATH",'),
    (14, '"course_number": 1200,'),
    (14, '"lab": false'),
    (12, "}"),
    (10, "},"),
    (10, "{"),
    (12, '"TagCode": {'),
    (14, '"tag": "Writing",'),
    (14, '"code": "ECON"'),
    (12, "}"),
    (10, "},"),
    (10, "{"),
    (12, '"Query": {'),
    (14, '"quantity": {'),
    (16, '"Single": 1'),
    (14, "},"),
    (14, '"type": "Select",'),
    (14, '"selector": ['),
    (16, "{"),
    (18, '"Placement": "Advanced"'),
    (16, "}"),
    (14, "]"),
    (12, "}"),
    (10, "}"),
    (8, "]"),
    (6, "},"),
    (6, '"description": "Core",'),
    (6, '"priority": 1'),
    (4, "}"),
    (2, "]"),
    (0, "}"),
]

WORKED_EXAMPLE_DEBUG_TEXT = (
    'ParseResult { parsed_qor_file: QORQueryFile { version: "' + VERSION + '", requirements: '
    "[QORRequirement { query: QORQuery { quantity: Many { from: 1, to: 2 }, type: Select, "
    'selector: [Class(Class { department_id: "MATH", course_number: 1200, lab: false }), '
    'TagCode { tag: "Writing", code: "ECON" }, Query(QORQuery { quantity: Single(1), '
    'type: Select, selector: [Placement("Advanced")] })] }, description: "Core", '
    "priority: 1 }] } }"
)


def test_worked_example_compact_json():
    assert vazazade.parse(WORKED_EXAMPLE).json() == WORKED_EXAMPLE_JSON


def test_worked_example_pretty_json():
    expected = "\n".join(" " * indent + text for indent, text in WORKED_EXAMPLE_PRETTY_LINES)
    assert vazazade.parse(WORKED_EXAMPLE).json_pretty() == expected


def test_worked_example_debug_text():
    assert str(vazazade.parse(WORKED_EXAMPLE)) == WORKED_EXAMPLE_DEBUG_TEXT


@pytest.mark.parametrize("text", ["", "   \n\t", "// only a comment", "\r\n// c\r\n  "])
def test_empty_documents(text):
    result = vazazade.parse(text)
    assert result.json() == '{"version":"' + VERSION + '","requirements":[]}'
    assert result.json_pretty() == '{\n  "version": "' + VERSION + '",\n  "requirements": []\n}'
    assert str(result) == (
        'ParseResult { parsed_qor_file: QORQueryFile { version: "' + VERSION + '", requirements: [] } }'
    )
    assert result.version() == VERSION


def test_text_by_keyword_and_by_position_agree():
    assert vazazade.parse(qor=WORKED_EXAMPLE).json() == vazazade.parse(WORKED_EXAMPLE).json()


def test_variables_are_copied_into_each_use():
    text = (
        "$core = [CLASS(MATH 1200), CLASS(MATH 1210L)];\n"
        '$intro = "a ""b"" c";\n'
        "$n = 2;\n"
        "SELECT $n FROM $core : $intro : 3;\n"
        "SELECT 1 FROM [$core, TAG(\"W\")] : \"x\";\n"
    )
    document = json.loads(vazazade.parse(text).json())
    core = [
        {"Class": {"department_id": "MATH", "course_number": 1200, "lab": False}},
        {"Class": {"department_id": "MATH", "course_number": 1210, "lab": True}},
    ]
    first, second = document["requirements"]
    assert first == {
        "query": {"quantity": {"Single": 2}, "type": "Select", "selector": core},
        "description": 'a "b" c',
        "priority": 3,
    }
    assert second["query"]["selector"] == core + [{"Tag": "W"}]


def test_limit_at_top_level_and_all_functions():
    text = (
        "LIMIT 2 FROM [PLACEMENT(\"P\"), TAG(\"T\"), DIST(\"D\"), DIST_DEPT(\"D\", \"ECON\"),\n"
        "  RANGE(MATH 1000, MATH 2000), RANGE_DIST(MATH 1000, MATH 2000, \"D\"),\n"
        "  range_tag(MATH 1000, MATH 2000, \"T\"), ECON 1100] : \"all\" : 65535;"
    )
    document = json.loads(vazazade.parse(text).json())
    (requirement,) = document["requirements"]
    math_1000 = {"department_id": "MATH", "course_number": 1000, "lab": False}
    math_2000 = {"department_id": "MATH", "course_number": 2000, "lab": False}
    assert requirement["priority"] == 65535
    assert requirement["query"]["type"] == "Limit"
    assert requirement["query"]["selector"] == [
        {"Placement": "P"},
        {"Tag": "T"},
        {"Dist": "D"},
        {"DistCode": {"dist": "D", "code": "ECON"}},
        {"Range": {"from": math_1000, "to": math_2000}},
        {"RangeDist": {"from": math_1000, "to": math_2000, "dist": "D"}},
        {"RangeTag": {"from": math_1000, "to": math_2000, "tag": "T"}},
        {"Class": {"department_id": "ECON", "course_number": 1100, "lab": False}},
    ]


@pytest.mark.parametrize(
    "description, json_text, debug_text",
    [
        ('say ""hi""\tnow', r'"say \"hi\"\tnow"', r'"say \"hi\"\tnow"'),
        ("back\\slash", r'"back\\slash"', r'"back\\slash"'),
        ("caf\u00e9", '"caf\u00e9"', '"caf\u00e9"'),
        ("bell\u0007", r'"bell\u0007"', r'"bell\u{7}"'),
        ("nb\u00a0sp", '"nb\u00a0sp"', r'"nb\u{a0}sp"'),
        ("e\u0301", '"e\u0301"', r'"e\u{301}"'),
        ("it's", '"it\'s"', '"it\'s"'),
    ],
)
def test_description_escaping(description, json_text, debug_text):
    result = vazazade.parse('SELECT 1 FROM TAG("W") : "' + description + '";')
    assert '"description":' + json_text + "," in result.json()
    assert "description: " + debug_text + "," in str(result)


def test_json_escapes_only_quote_backslash_and_control_characters():
    # Every character a string token can hold: all but the double quote, CR,
    # LF and the surrogates.
    code_points = [
        c for c in range(0x110000) if c not in (0x0A, 0x0D, 0x22) and not 0xD800 <= c <= 0xDFFF
    ]
    short_escapes = {0x08: "\\b", 0x09: "\\t", 0x0C: "\\f", 0x5C: "\\\\"}

    def escaped(c):
        if c in short_escapes:
            return short_escapes[c]
        return "\\u%04x" % c if c < 0x20 else chr(c)

    text = "".join(map(chr, code_points))
    compact = vazazade.parse('SELECT 1 FROM TAG("W") : "' + text + '";').json()
    expected = '"description":"' + "".join(map(escaped, code_points)) + '","priority"'
    assert expected in compact
    (requirement,) = json.loads(compact)["requirements"]
    assert requirement["description"] == text
