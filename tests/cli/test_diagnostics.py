"""What qor says about an invalid document: places first, plain words, hints."""

import json

import pytest
import vazazade
from qor_run import run_qor, without_suffix
from qor_documents import NEEDS_EXTERN, PRIORITY_TOO_LARGE, SYNTAX_ERROR, UNDEFINED_VARIABLE

SEMICOLON_HELP = "help: a statement ends with `;`: add one here"

# A slip, and the lines `check --format concise` prints for it, each after
# "FILE:" (the summary line aside): the error at the library's place, then at
# most one help line at the place of the slip.
SLIPS = [
    pytest.param(
        # Columns count characters: "é" is one.
        'SELECT 1 FROM MATH 1234 : "Café"\nSELECT 1 FROM MATH 2000 : "y";\n',
        ["1:15: expected variable, XYZ, selector_list, or statement", f"1:33: {SEMICOLON_HELP}"],
        id="missing semicolon before the next statement",
    ),
    pytest.param(
        'SELECT 1 FROM MATH 1234 : "x" : 2 // two\n',
        ["1:15: expected variable, XYZ, selector_list, or statement", f"1:34: {SEMICOLON_HELP}"],
        id="missing semicolon at the end of the file",
    ),
    pytest.param(
        'SELECT 1 FROM MATH 1234 : "Café;\n',
        ["1:27: expected variable or <STRING> primitive",
         '1:27: help: this string has no closing `"`: a string ends on the line it starts on'],
        id="unterminated string",
    ),
    pytest.param(
        'SELECT 1 FROM CLASS(MATH 12345) : "x";\n',
        ["1:21: expected variable or <STRING> primitive",
         "1:26: help: a class number has exactly four digits, such as MATH 1234; this one has 5"],
        id="five-digit class number",
    ),
    pytest.param(
        'SELECT 1 FROM MATH 123 : "x";\n',
        ["1:20: expected class id (4-digit int)",
         "1:20: help: a class number has exactly four digits, such as MATH 1234; this one has 3"],
        id="three-digit class number",
    ),
    pytest.param(
        'select 1 FROM MATH 1234 : "x";\n',
        ["1:1: expected file", "1:1: help: keywords are upper case: write `SELECT`"],
        id="lower-case SELECT",
    ),
    pytest.param(
        'select 1 from CLASS(MATH 1210) : "Calculus I";\n',
        ["1:1: expected file", "1:1: help: keywords are upper case: write `SELECT` and `FROM`"],
        id="a statement in small letters at the start",
    ),
    pytest.param(
        'SELECT 1 FROM MATH 1234 : "x";\nlimit 1 from [select 1 from MATH 2000] : "y";\n',
        ["2:1: expected EOI, variable, or statement",
         "2:1: help: keywords are upper case: write `LIMIT`, `FROM` and `SELECT`"],
        id="a statement in small letters later",
    ),
    pytest.param(
        'SELECT 1 FROM CLASS(GEOLL 1210) : "x";\n',
        ["1:21: failed parsing selector: departments must be 3-4 uppercase ASCII character symbols",
         "1:21: help: `GEOLL` is not a department; did you mean `GEOL`?"],
        id="a department code of five letters",
    ),
    pytest.param(
        'SELECT 1 FROM CLASS(Math 1210) : "Calculus I";\n',
        ["1:23: expected class id (4-digit int)",
         "1:21: help: department codes are upper case: write `MATH`"],
        id="a department code in small letters",
    ),
    pytest.param(
        'SELECT 1 FROM MATH 1234 : "x";\nSELCT 1 FROM MATH 1234 : "y";\n',
        ["2:1: expected EOI, variable, or statement",
         "2:1: help: `SELCT` is not a keyword; did you mean `SELECT`?"],
        id="misspelt SELECT",
    ),
    pytest.param(
        'SELECT 1 FORM MATH 1234 : "x";\n',
        ["1:10: expected from", "1:10: help: `FORM` is not a keyword; did you mean `FROM`?"],
        id="FORM",
    ),
    pytest.param(
        'Extern $n;\nSELECT $n FROM MATH 1234 : "x";\n',
        ["1:1: expected file", "1:1: help: write the keyword `extern` in lower case"],
        id="Extern",
    ),
    pytest.param(
        '\ufeffSELECT 1 FROM MATH 1234 : "x";\n',
        ["1:1: expected file",
         "1:1: help: the file starts with a UTF-8 byte-order mark, which QOR does not accept: "
         "`qor fmt` removes it, or save the file without one"],
        id="byte-order mark",
    ),
    pytest.param(
        '$big = 123456;\nSELECT $big FROM MATH 1234 : "x";\n',
        ["1:8: quantity could not fit as u16: number too large to fit in target type",
         "1:8: help: numbers in QOR go up to 65535"],
        id="number too large",
    ),
    # Without a clear slip, the plain words of what was expected, or nothing.
    pytest.param(
        'SELECT 1 FROM MATH 1234 "x";\n',
        ["1:15: expected variable, XYZ, selector_list, or statement",
         "1:15: help: expected one of: a variable such as $core; a selector function such as "
         "CLASS(MATH 1234); a list of selectors in brackets such as [MATH 1234, MATH 2345]; "
         "a statement starting with SELECT or LIMIT"],
        id="missing colon",
    ),
    pytest.param(
        'SOLVE 1 FROM MATH 1234 : "x";\n',
        ["1:1: expected file", "1:1: help: expected a QOR document"],
        id="a word that is no keyword",
    ),
    pytest.param(UNDEFINED_VARIABLE, ["2:40: undefined variable `$p`"], id="undefined variable"),
]


@pytest.mark.parametrize("text, lines", SLIPS)
def test_concise_names_the_error_and_the_slip(write_files, text, lines):
    (path,) = write_files({"doc.qor": text})
    status, out, err = run_qor("check", "--format", "concise", path)
    assert (status, err) == (1, "")
    assert out.splitlines() == [f"{path}:{line}" for line in lines] + [
        "checked 1 file: 0 valid, 1 invalid"
    ]


def module_report(text):
    with pytest.raises(ValueError) as raised:
        vazazade.parse(text)
    return str(raised.value)


def test_human_report_is_framed_by_the_error_line_and_the_help_lines(write_files):
    text = 'SELECT 1 FROM CLASS(MATH 1234) : "x"\nSELECT 1 FROM CLASS(MATH 2000) : "y";\n'
    (path,) = write_files({"doc.qor": text})
    status, out, _ = run_qor("check", path)
    assert status == 1
    assert out == (
        f"{path}:1:21: error: expected variable or <STRING> primitive\n"
        f"{module_report(text)}\n"
        f"{path}:1:21: help: expected one of: a variable such as $core; a text in double "
        'quotes such as "Calculus"\n'
        f"{path}:1:37: {SEMICOLON_HELP}\n"
        "\n"
        "checked 1 file: 0 valid, 1 invalid\n"
    )


def test_the_error_line_shows_the_outermost_message_of_a_chain(write_files):
    text = 'SELECT 1 FROM CLASS(PHL 2100) : "x";\n'
    (path,) = write_files({"doc.qor": text})
    _, human, _ = run_qor("check", path)
    _, concise, _ = run_qor("check", "--format", "concise", path)
    assert human.splitlines()[0] == f"{path}:1:21: error: failed parsing selector"
    assert concise.splitlines()[0] == (
        f"{path}:1:21: failed parsing selector: this department does not exist in Zorv's "
        "course catalog (Did you mean: PHIL)"
    )


def test_a_bad_extern_value_has_no_place_in_the_document(write_files):
    (path,) = write_files({"doc.qor": NEEDS_EXTERN})
    externs = ["--extern", "$n=2", "--extern", "$s=4-2x"]
    with pytest.raises(ValueError) as raised:
        vazazade.parse_with_externals(NEEDS_EXTERN, {"$n": "2", "$s": "4-2x"})
    status, out, _ = run_qor("check", path, *externs)
    assert status == 1
    first, rest = out.split("\n", 1)
    assert first.startswith(f"{path}: error: Error parsing extern value for $s: ")
    assert rest == f"{raised.value}\n\nchecked 1 file: 0 valid, 1 invalid\n"
    _, concise, _ = run_qor("check", "--format", "concise", path, *externs)
    assert concise.splitlines()[0].startswith(f"{path}: Error parsing extern value for $s: ")


def test_json_debug_and_audit_print_the_same_lines_on_standard_error(write_files):
    text = PRIORITY_TOO_LARGE + "\n"
    paths = write_files({"doc.qor": text, "record.json": '{"courses": [], "placements": []}'})
    _, human, _ = run_qor("check", paths[0])
    # What check prints for the file, without the empty line after it.
    expected = without_suffix(human, "\nchecked 1 file: 0 valid, 1 invalid\n")
    assert expected.startswith(f"{paths[0]}:1:40: error: ")
    assert expected.endswith(f"{paths[0]}:1:40: help: numbers in QOR go up to 65535\n")
    for arguments in (["json", paths[0]], ["debug", paths[0]],
                      ["audit", paths[0], "--record", paths[1]]):
        status, out, err = run_qor(*arguments)
        assert (out, err) == ("", expected), arguments
        assert status == (2 if arguments[0] == "audit" else 1)


def test_standard_input_is_named_in_the_error_line():
    status, out, _ = run_qor("check", "--format", "concise", "-", stdin=SYNTAX_ERROR.encode())
    assert status == 1
    assert out.startswith("<stdin>:1:8: expected quantity")


def test_valid_files_print_only_the_summary_in_concise(write_files):
    paths = write_files({"a.qor": 'SELECT 1 FROM MATH 1234 : "x";\n', "b.qor": SYNTAX_ERROR})
    status, out, _ = run_qor("check", "--format", "concise", "--verbose", *paths)
    assert status == 1
    assert [line for line in out.splitlines() if not line.startswith(f"{paths[1]}:")] == [
        f"{paths[0]}: ok",
        "checked 2 files: 1 valid, 1 invalid",
    ]


def test_json_hint_is_the_targeted_hint_first(write_files):
    (path,) = write_files({"doc.qor": 'SELECT 1 FORM MATH 1234 : "x";\n'})
    _, out, _ = run_qor("check", "--format", "json", path)
    assert json.loads(out)["hint"] == "`FORM` is not a keyword; did you mean `FROM`?"
