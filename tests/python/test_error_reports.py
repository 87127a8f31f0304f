"""Documents that fail, with the full report text raised as ValueError."""

import re

import pytest

import vazazade


def lines(*rows):
    return "\n".join(rows)


REPORTS = [
    pytest.param(
        'SELECT FROM CLASS(MATH 1234) : "x";',
        lines(
            " --> 1:8",
            "  |",
            '1 | SELECT FROM CLASS(MATH 1234) : "x";',
            "  |        ^---",
            "  |",
            "  = expected quantity: (single: u16) or (multiple: u16-u16)",
        ),
        id="syntax-missing-quantity",
    ),
    pytest.param(
        "SELECT 1 FROM CLASS(MATH 1234);",
        lines(
            " --> 1:21",
            "  |",
            "1 | SELECT 1 FROM CLASS(MATH 1234);",
            "  |                     ^---",
            "  |",
            "  = expected variable or <STRING> primitive",
        ),
        id="syntax-missing-description",
    ),
    pytest.param(
        'SELECT 1 FROM CLASS(MATH 1234) : "x";;',
        lines(
            " --> 1:38",
            "  |",
            '1 | SELECT 1 FROM CLASS(MATH 1234) : "x";;',
            "  |                                      ^---",
            "  |",
            "  = expected EOI, variable, or statement",
        ),
        id="syntax-three-expected",
    ),
    pytest.param(
        "\n" * 9 + 'SELECT FROM CLASS(MATH 1234) : "x";',
        lines(
            "  --> 10:8",
            "   |",
            '10 | SELECT FROM CLASS(MATH 1234) : "x";',
            "   |        ^---",
            "   |",
            "   = expected quantity: (single: u16) or (multiple: u16-u16)",
        ),
        id="syntax-two-digit-line",
    ),
    pytest.param(
        'SELECT 1 FROM CLASS(MATH 1234) : "x" : $p;',
        lines(
            " --> 1:40",
            "  |",
            '1 | SELECT 1 FROM CLASS(MATH 1234) : "x" : $p;',
            "  |" + " " * 40 + "^^",
            "  |",
            "  = undefined variable `$p`",
        ),
        id="undefined-priority-variable",
    ),
    pytest.param(
        'SELECT 1 FROM CLASS(MATH 1234) : "x" : 70000;',
        lines(
            "selection could not fit as u16",
            "",
            "Caused by:",
            "    number too large to fit in target type",
        ),
        id="priority-too-large",
    ),
    pytest.param(
        "$q = 70000;",
        lines(
            "quantity could not fit as u16",
            "",
            "Caused by:",
            "    number too large to fit in target type",
        ),
        id="assigned-quantity-too-large",
    ),
    pytest.param(
        'SELECT $n FROM $s : "d";',
        lines(
            "failed parsing quantity",
            "",
            "Caused by:",
            "     --> 1:8",
            "      |",
            '    1 | SELECT $n FROM $s : "d";',
            "      |        ^^",
            "      |",
            "      = undefined variable `$n`",
        ),
        id="undefined-quantity-variable",
    ),
    pytest.param(
        'SELECT 70000 FROM TAG("W") : "d";',
        lines(
            "failed parsing quantity",
            "",
            "Caused by:",
            "    0: selection could not fit as u16",
            "    1: number too large to fit in target type",
        ),
        id="selected-quantity-too-large",
    ),
    pytest.param(
        'SELECT 1 FROM [SELECT 0 FROM TAG("W")] : "x";',
        lines(
            "failed parsing selector",
            "",
            "Caused by:",
            "    0: could not parse nested query",
            "    1: failed parsing quantity",
            "    2:  --> 1:23",
            "         |",
            '       1 | SELECT 1 FROM [SELECT 0 FROM TAG("W")] : "x";',
            "         |" + " " * 23 + "^",
            "         |",
            "         = cannot select zero",
        ),
        id="nested-zero-quantity",
    ),
    pytest.param(
        'SELECT 1 FROM Tag("W") : "x";',
        lines(
            "failed parsing selector",
            "",
            "Caused by:",
            "     --> 1:15",
            "      |",
            '    1 | SELECT 1 FROM Tag("W") : "x";',
            "      |" + " " * 15 + "^-^",
            "      |",
            "      = not a valid query (Did you mean: TAG)",
        ),
        id="unknown-function-name",
    ),
    pytest.param(
        'SELECT 1 FROM RANGE(MATH 1234,\n    MATH 2000, "x") : "d";\n',
        lines(
            "failed parsing selector",
            "",
            "Caused by:",
            "     --> 1:15",
            "      |",
            "    1 | SELECT 1 FROM RANGE(MATH 1234,",
            '    2 |     MATH 2000, "x") : "d";\u240a',
            "      |" + " " * 15 + "^---^",
            "      |",
            "      = RANGE function must take two <CLASS>, <CLASS> arguments of the form"
            " `DEPARTMENT_ID CLASS_ID`",
        ),
        id="function-call-over-two-lines",
    ),
    pytest.param(
        "extern $a;",
        lines(
            " --> 1:8",
            "  |",
            "1 | extern $a;",
            "  |        ^^",
            "  |",
            "  = extern variable `$a` was declared but not provided by the caller",
        ),
        id="extern-not-provided",
    ),
]


@pytest.mark.parametrize("text, report", REPORTS)
def test_report_text(text, report):
    with pytest.raises(ValueError) as raised:
        vazazade.parse(text)
    assert raised.type is ValueError
    assert raised.value.args == (report,)


@pytest.mark.parametrize(
    "text, message",
    [
        ("SELECT 1 FROM LIMIT 2 FROM CLASS(MATH 1200) : \"x\";", "LIMIT must be a top-level query"),
        ("SELECT 5-3 FROM TAG(\"W\") : \"x\";", "for any SELECT n-k statements, k>=n must be true. 3<5"),
        ("SELECT 0-3 FROM TAG(\"W\") : \"x\";",
         "cannot select a range starting from zero on a top-level SELECT"),
        ("$t = \"s\"; SELECT 1 FROM CLASS($t) : \"x\";",
         "CLASS function must take one <CLASS> argument of the form `DEPARTMENT_ID CLASS_ID`"),
        ("$n = 3; SELECT 1 FROM $n : \"x\";", "expected selector, found quantity (`$n`)"),
        ("$n = 3; SELECT 1 FROM TAG(\"W\") : $n;", "expected string for description, found quantity (`$n`)"),
        ("$r = 1-2; SELECT 1 FROM TAG(\"W\") : \"x\" : $r;",
         "priority must be a single number, not a range (`$r`)"),
        ("$r = 3-2;", "for any range n-k, k>=n must be true. 2<3"),
        ("$z = 0;", "cannot assign zero as a quantity"),
    ],
)
def test_semantic_message_ends_report(text, message):
    with pytest.raises(ValueError) as raised:
        vazazade.parse(text)
    assert raised.value.args[0].endswith("= " + message)


def test_unknown_department_names_a_catalog_code():
    with pytest.raises(ValueError) as raised:
        vazazade.parse('SELECT 1 FROM CLASS(QQQQ 1200) : "x";')
    report = raised.value.args[0]
    assert report.startswith("failed parsing selector\n\nCaused by:\n     --> 1:21\n")
    assert re.search(
        r"= this department does not exist in Zorv's course catalog "
        r"\(Did you mean: [A-Z&]{3,4}\)$",
        report,
    )


def test_syntax_error_wins_over_semantic_faults():
    with pytest.raises(ValueError) as raised:
        vazazade.parse('SELECT 0 FROM CLASS(QQQQ 1200) : "x";;')
    assert raised.value.args[0].endswith("= expected EOI, variable, or statement")
