import json

import pytest
from qor_run import run_qor
from qor_documents import INVALID, NEEDS_EXTERN, VALID

# Four errors: the library's first is the syntax error on line 2; then the
# others by position, the undefined variable on line 1 first.
SEVERAL_ERRORS = (
    "$x = [$nope];\n"
    "$y = ;\n"
    'SELECT 99999 FROM [MATH 1234] : "a";\n'
    'SELECT 1 FROM [MATH 12] : "b";\n'
    "$z = [MATH 1234]\n"
    'SELECT 1 FROM $z : "c";\n'
)

FORMATS = ["human", "concise", "json", "github"]


def summary_line(out):
    return out.splitlines(keepends=True)[-1]


@pytest.mark.parametrize("format_", FORMATS)
@pytest.mark.parametrize("text", [*INVALID, SEVERAL_ERRORS, NEEDS_EXTERN])
def test_first_error_is_shown_as_without_the_option(write_files, format_, text):
    (path,) = write_files({"doc.qor": text})
    status, first_only, _ = run_qor("check", "--format", format_, path)
    status_all, every, _ = run_qor("check", "--all-errors", "--format", format_, path)
    assert status == status_all == 1
    if format_ == "json":
        shown = json.loads(every)
        errors = shown.pop("errors")
        assert shown == json.loads(first_only)
        first = {key: value for key, value in shown.items() if key not in ("path", "ok")}
        assert errors[0] == first
    else:
        # The summary line closes both outputs.
        without_summary = first_only[: -len(summary_line(first_only))]
        assert every.startswith(without_summary)
        assert summary_line(every) == summary_line(first_only)


def test_concise_shows_each_error_with_its_help(write_files):
    (path,) = write_files({"doc.qor": SEVERAL_ERRORS})
    status, out, err = run_qor("check", "--all-errors", "--format", "concise", path)
    assert (status, err) == (1, "")
    assert out == (
        f"{path}:2:6: expected var_value\n"
        f"{path}:2:6: help: expected a value: a number, a range, a text in double quotes, "
        "a class, a selector function or a list\n"
        f"{path}:1:7: undefined variable `$nope`\n"
        # The number's place, found in the statement: the error has none.
        f"{path}:3:8: failed parsing quantity: selection could not fit as u16: "
        "number too large to fit in target type\n"
        f"{path}:3:8: help: numbers in QOR go up to 65535\n"
        f"{path}:4:21: expected class id (4-digit int)\n"
        f"{path}:4:21: help: a class number has exactly four digits, such as MATH 1234; "
        "this one has 2\n"
        # A missing ';' merges two statements into one error.
        f"{path}:5:7: expected variable, XYZ, or statement\n"
        f"{path}:5:17: help: a statement ends with `;`: add one here\n"
        "checked 1 file: 0 valid, 1 invalid\n"
    )


def test_human_shows_each_error_as_a_first_one_is_shown(write_files):
    (path,) = write_files({"doc.qor": "$a = [$nope];\n\n$b = [$gone];\n"})
    status, out, _ = run_qor("check", "--all-errors", path)
    assert status == 1
    assert out == (
        f"{path}:1:7: error: undefined variable `$nope`\n"
        " --> 1:7\n  |\n1 | $a = [$nope];\n  |       ^---^\n  |\n  = undefined variable `$nope`\n"
        "\n"
        f"{path}:3:7: error: undefined variable `$gone`\n"
        " --> 3:7\n  |\n3 | $b = [$gone];\n  |       ^---^\n  |\n  = undefined variable `$gone`\n"
        "\n"
        "checked 1 file: 0 valid, 1 invalid\n"
    )


def test_json_lists_every_error_and_an_empty_list_for_a_valid_file(write_files):
    paths = write_files({"ok.qor": VALID, "bad.qor": SEVERAL_ERRORS})
    status, out, _ = run_qor("check", "--all-errors", "--format", "json", *paths)
    assert status == 1
    valid, invalid = map(json.loads, out.splitlines())
    assert valid == {"path": str(paths[0]), "ok": True, "errors": []}
    places = [(error["line"], error["column"]) for error in invalid["errors"]]
    assert places == [(2, 6), (1, 7), (None, None), (4, 21), (5, 7)]
    assert invalid["errors"][2]["hint"] == "numbers in QOR go up to 65535"


def test_github_writes_one_annotation_per_error(write_files):
    (path,) = write_files({"doc.qor": "$a = [$nope];\n$b = ;\n"})
    status, out, _ = run_qor("check", "--all-errors", "--format", "github", path)
    assert status == 1
    assert out.splitlines()[:2] == [
        f"::error file={path},line=2,col=6::expected var_value",
        f"::error file={path},line=1,col=7,endLine=1,endColumn=11::undefined variable `$nope`",
    ]


def test_a_bad_extern_value_is_the_only_error(write_files):
    (path,) = write_files({"doc.qor": SEVERAL_ERRORS})
    args = ("check", "--format", "concise", "--extern", "$n=[", path)
    assert run_qor(*args) == run_qor(*args[:1], "--all-errors", *args[1:])
