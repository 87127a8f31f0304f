"""Extern values supplied by the caller."""

import json

import pytest

import vazazade

DOCUMENT = 'extern $electives;\nSELECT 1 FROM $electives : "Electives";'


def selectors_of(result):
    (requirement,) = json.loads(result.json())["requirements"]
    return requirement["query"]["selector"]


def test_extern_value_is_used_where_declared():
    result = vazazade.parse_with_externals(
        DOCUMENT, {"$electives": '[CLASS(MATH 1200), TAG_DEPT("W", "ECON")]'}
    )
    assert selectors_of(result) == [
        {"Class": {"department_id": "MATH", "course_number": 1200, "lab": False}},
        {"TagCode": {"tag": "W", "code": "ECON"}},
    ]


def test_worked_document_with_externals():
    text = "\n".join(
        [
            "// major requirements",
            "extern $electives;",
            "$core = [CLASS(MATH 1200), CLASS(MATH 1210L)];",
            '$intro = "a ""b"" c";',
            "SELECT 2 FROM $core : $intro : 1;",
            'SELECT 1-2 FROM [TAG("W"), RANGE(MATH 1000, MATH 2000)] : "x";',
            'LIMIT 1 FROM SELECT 3 FROM $electives : "y";',
        ]
    )
    result = vazazade.parse_with_externals(text, {"$electives": "ECON 1100"})
    requirements = json.loads(result.json())["requirements"]
    assert [r["description"] for r in requirements] == ['a "b" c', "x", "y"]
    assert requirements[2]["query"] == {
        "quantity": {"Single": 1},
        "type": "Limit",
        "selector": [
            {
                "Query": {
                    "quantity": {"Single": 3},
                    "type": "Select",
                    "selector": [
                        {"Class": {"department_id": "ECON", "course_number": 1100, "lab": False}}
                    ],
                }
            }
        ],
    }


def test_key_without_dollar_sign_does_not_satisfy_a_declaration():
    with pytest.raises(ValueError) as raised:
        vazazade.parse_with_externals(DOCUMENT, {"electives": 'TAG("W")'})
    assert raised.value.args[0].endswith(
        "= extern variable `$electives` was declared but not provided by the caller"
    )


@pytest.mark.parametrize(
    "text",
    [
        "",
        'SELECT 1 FROM TAG("W") : "x";',
        'SELECT 1 FROM CLASS(MATH 1200) : "x" : 7;',
        "SELECT FROM",
        "extern $a;",
    ],
)
def test_empty_externals_behave_like_parse(text):
    def outcome(call):
        try:
            return ("ok", call().json())
        except ValueError as error:
            return ("error", error.args)

    assert outcome(lambda: vazazade.parse_with_externals(text, {})) == outcome(
        lambda: vazazade.parse(text)
    )


def test_undeclared_entries_are_ignored_when_valid():
    extra = {"$unused": "1-3", "$electives": 'TAG("W")', "other": '"text"'}
    assert selectors_of(vazazade.parse_with_externals(DOCUMENT, extra)) == [{"Tag": "W"}]


def test_every_entry_is_parsed_even_when_undeclared():
    with pytest.raises(ValueError) as raised:
        vazazade.parse_with_externals('SELECT 1 FROM TAG("W") : "x";', {"$x": ";"})
    assert raised.value.args == (
        "Error parsing extern value for $x: "
        + "\n".join([" --> 1:1", "  |", "1 | ;", "  | ^---", "  |", "  = expected var_value"]),
    )


@pytest.mark.parametrize(
    "externals, reported",
    [
        ({"$x": ";", "$y": "$z"}, "$x"),
        ({"$y": "$z", "$x": ";"}, "$y"),
        ({"$ok": "1", "$b": "0", "$a": ";", "$c": "$z"}, "$b"),
        ({"$k%d" % i: ";" for i in range(50, 0, -1)}, "$k50"),
    ],
)
def test_first_invalid_value_in_dict_order_is_reported(externals, reported):
    with pytest.raises(ValueError) as raised:
        vazazade.parse_with_externals("", externals)
    assert raised.value.args[0].startswith("Error parsing extern value for " + reported + ": ")


class IdentityKey(str):
    """A key equal in text to another but a distinct dict key."""

    __hash__ = object.__hash__
    __eq__ = object.__eq__


E = "$electives"


@pytest.mark.parametrize(
    "entries, outcome",
    [
        # The later key replaces the earlier text, which is never parsed.
        ([(E, ";"), (IdentityKey(E), 'TAG("W")')], [{"Tag": "W"}]),
        ([(E, 'TAG("V")'), ("$x", "2"), (IdentityKey(E), 'TAG("W")')], [{"Tag": "W"}]),
        # The replacing text keeps the first key's place in the order of errors.
        ([(E, 'TAG("W")'), ("$x", ";"), (IdentityKey(E), "$z")], E),
        ([(E, ";"), ("$x", "$z"), (IdentityKey(E), 'TAG("W")')], "$x"),
    ],
)
def test_equal_keys_replace_in_place_and_only_remaining_texts_are_parsed(entries, outcome):
    externals = dict(entries)
    assert len(externals) == len(entries)
    if isinstance(outcome, str):
        with pytest.raises(ValueError) as raised:
            vazazade.parse_with_externals(DOCUMENT, externals)
        assert raised.value.args[0].startswith("Error parsing extern value for %s: " % outcome)
    else:
        assert selectors_of(vazazade.parse_with_externals(DOCUMENT, externals)) == outcome


def test_extern_value_cannot_refer_to_a_variable():
    with pytest.raises(ValueError) as raised:
        vazazade.parse_with_externals(DOCUMENT, {"$electives": "TAG($t)"})
    message = raised.value.args[0]
    assert message.startswith("Error parsing extern value for $electives: ")
    assert message.endswith("= undefined variable `$t`")


def test_extern_value_keeps_its_checks():
    with pytest.raises(ValueError) as raised:
        vazazade.parse_with_externals(DOCUMENT, {"$electives": "0"})
    assert raised.value.args[0].endswith("= cannot assign zero as a quantity")


@pytest.mark.parametrize(
    "expr, debug_text",
    [
        ("3", "Quantity(Single(3))"),
        ("3 trailing words", "Quantity(Single(3))"),
        ("1 - 3", "Quantity(Single(1))"),
        ("1-3", "Quantity(Many { from: 1, to: 3 })"),
        ('"a ""b"" c"', r'String("a \"b\" c")'),
        ("MATH 1234L", 'Class(Class { department_id: "MATH", course_number: 1234, lab: true })'),
        (
            "CLASS(MATH 1234)",
            'Selector(Class(Class { department_id: "MATH", course_number: 1234, lab: false }))',
        ),
        (
            "[CLASS(MATH 1200), MATH 1210L]",
            'SelectorList([Class(Class { department_id: "MATH", course_number: 1200, lab: false }), '
            'Class(Class { department_id: "MATH", course_number: 1210, lab: true })])',
        ),
        (
            '[SELECT 0-2 FROM RANGE_TAG(MATH 1000, MATH 2000, "T")]',
            "SelectorList([Query(QORQuery { quantity: Many { from: 0, to: 2 }, type: Select, "
            'selector: [RangeTag { from: Class { department_id: "MATH", course_number: 1000, '
            'lab: false }, to: Class { department_id: "MATH", course_number: 2000, lab: false }, '
            'tag: "T" }] })])',
        ),
    ],
)
def test_parse_extern_value_debug_text(expr, debug_text):
    assert vazazade.parse_extern_value(expr) == debug_text


@pytest.mark.parametrize(
    "expr, message_end",
    [
        ("$x", "= expected var_value"),
        (" 1", "= expected var_value"),
        ("", "= expected var_value"),
        ("SELECT 1 FROM CLASS(MATH 1234)", "= expected class id (4-digit int)"),
        ("TAG($t)", "= undefined variable `$t`"),
    ],
)
def test_parse_extern_value_errors(expr, message_end):
    with pytest.raises(ValueError) as raised:
        vazazade.parse_extern_value(expr)
    assert raised.value.args[0].endswith(message_end)


BIG_STRING = '"' + "x" * 999_998 + '"'


@pytest.mark.parametrize(
    "document",
    [
        'extern $a; SELECT 1 FROM TAG("x") : "d";',
        'extern $a; SELECT 1 FROM TAG("x") : $a;',
        "extern $a;\n" + "\n".join(['SELECT 1 FROM TAG("x") : $a;'] * 4),
    ],
)
def test_extern_value_texts_count_as_input(document):
    # Four copies of the value fit: the bound scales with the value's text too.
    result = vazazade.parse_with_externals(document, {"$a": BIG_STRING})
    assert len(json.loads(result.json())["requirements"]) == document.count("SELECT")


def test_expansion_error_points_at_the_copy_that_passes_the_bound():
    document = "extern $a;\n" + "\n".join(['SELECT 1 FROM TAG("x") : $a;'] * 5)
    with pytest.raises(ValueError) as raised:
        vazazade.parse_with_externals(document, {"$a": BIG_STRING})
    limit = 4 * (len(document) + len(BIG_STRING))
    assert raised.value.args[0] == "\n".join(
        [
            " --> 6:26",
            "  |",
            '6 | SELECT 1 FROM TAG("x") : $a;',
            "  |                          ^^",
            "  |",
            "  = document expands too much: variables are copied into more than %d selectors and bytes of text"
            % limit,
        ]
    )
