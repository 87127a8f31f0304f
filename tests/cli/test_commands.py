import json
import re
from importlib.metadata import version
from pathlib import Path

import pytest
import vazazade
from qor_run import run_qor, without_prefix
from qor_documents import INVALID, NEEDS_EXTERN, VALID, VALID_RICH

ROOT = Path(__file__).resolve().parents[2]

# Strings with a doubled quote, a backslash, control and non-ASCII characters.
DOCUMENTS = [VALID, VALID_RICH, 'SELECT 1 FROM TAG("a""b\\ \x01") : "\u00e9 \U0001F600\t\x7f";\n', ""]


@pytest.mark.parametrize("text", DOCUMENTS)
def test_json_and_debug_equal_the_module_output(write_files, text):
    (path,) = write_files({"doc.qor": text})
    document = vazazade.parse(text)
    assert run_qor("json", path) == (0, document.json() + "\n", "")
    assert run_qor("json", "--pretty", path) == (0, document.json_pretty() + "\n", "")
    assert run_qor("debug", path) == (0, str(document) + "\n", "")
    assert run_qor("debug", "-", stdin=text.encode()) == (0, str(document) + "\n", "")


@pytest.mark.parametrize(
    "text, error_line, help_lines",
    [
        (INVALID[0], "1:8: error: expected quantity: (single: u16) or (multiple: u16-u16)",
         ["1:8: help: expected a number of courses such as 2, a range such as 1-3, or a variable"]),
        (INVALID[1], "2:40: error: undefined variable `$p`", []),
        (INVALID[2], "1:40: error: selection could not fit as u16",
         ["1:40: help: numbers in QOR go up to 65535"]),
    ],
)
def test_json_and_debug_of_an_invalid_document_print_its_report(
        write_files, text, error_line, help_lines):
    (path,) = write_files({"doc.qor": text})
    with pytest.raises(ValueError) as raised:
        vazazade.parse(text)
    expected_err = "".join(
        f"{line}\n" for line in [f"{path}:{error_line}", str(raised.value),
                                 *(f"{path}:{line}" for line in help_lines)])
    for command in ("json", "debug"):
        assert run_qor(command, path) == (1, "", expected_err)


@pytest.mark.parametrize(
    "text",
    ["3", "2-4", '"text"', "CLASS(MATH 1234)", "[CLASS(MATH 1234), TAG(\"x\")]", "0", "4-2",
     "CLASS(math 1234)", "", "70000"],
)
def test_extern_value_equals_the_module(text):
    try:
        expected = (0, vazazade.parse_extern_value(text) + "\n", "")
    except ValueError as error:
        expected = (1, "", str(error) + "\n")
    assert run_qor("extern-value", text) == expected


def test_help_and_version():
    status, out, _ = run_qor("--help")
    assert status == 0
    for command in ("check", "json", "debug", "extern-value"):
        assert command in out
        status, out_command, _ = run_qor(command, "--help")
        assert status == 0 and f"qor {command}" in out_command
    assert run_qor("--version") == (0, f"qor {version('vazazade')}\n", "")


def test_help_names_guides_by_their_path_and_no_placeholder_address():
    # The project has no public address yet: a guide is named by its path in
    # the source tree, and that path exists.
    pages = []
    for command in ("", "check", "json", "debug", "extern-value", "fmt", "audit", "lsp"):
        _, out, _ = run_qor(*command.split(), "--help")
        assert ".invalid" not in out, out
        pages += re.findall(r"\bdocs/[\w.-]+", out)
    assert "docs/formatting.md" in pages
    assert [page for page in pages if not (ROOT / page).is_file()] == []


@pytest.mark.parametrize("command", ["json", "debug", "extern-value"])
def test_the_exit_statuses_of_a_command_of_one_input_speak_of_one(command):
    _, out, _ = run_qor(command, "--help")
    assert out.endswith("\nExit status: 0 valid, 1 invalid, 2 usage or I/O error, 3 internal fault.\n"), out
    assert "files" not in out, out


def test_the_exit_statuses_of_the_language_server_speak_of_its_lifecycle():
    _, out, _ = run_qor("lsp", "--help")
    assert out.endswith(
        "\nExit status: 0 at exit after shutdown, 1 at exit or the end of input without shutdown, "
        "2 usage or I/O error, 3 internal fault.\n"
    ), out
    assert "files" not in out and "valid" not in out, out


EXTERNS = {"$n": "2", "$s": "[CLASS(MATH 1234), CLASS(PHYS 2000)]"}


def externs_file(write_files, content):
    (path,) = write_files({"externs.json": content})
    return path


def extern_flags(externs):
    return [flag for name, text in externs.items() for flag in ("--extern", f"{name}={text}")]


def test_externs_from_flags_and_file_equal_the_module(write_files):
    (path,) = write_files({"doc.qor": NEEDS_EXTERN})
    document = vazazade.parse_with_externals(NEEDS_EXTERN, EXTERNS)
    from_file = ["--externs", externs_file(write_files, json.dumps(EXTERNS))]
    for externs in (extern_flags(EXTERNS), from_file):
        assert run_qor("json", path, *externs) == (0, document.json() + "\n", "")
        assert run_qor("debug", path, *externs) == (0, str(document) + "\n", "")
        assert run_qor("check", path, *externs)[0] == 0


@pytest.mark.parametrize(
    "externs",
    [
        # The first bad value in order is the one reported.
        {"$n": "0", "$s": "4-2"},
        {"$s": "4-2", "$n": "0"},
        {"$n": "2"},
        {"$n": "2", "$s": "3", "$unused": "CLASS(XXXX 1)"},
    ],
)
def test_bad_externs_give_the_module_message(write_files, externs):
    (path,) = write_files({"doc.qor": NEEDS_EXTERN})
    with pytest.raises(ValueError) as raised:
        vazazade.parse_with_externals(NEEDS_EXTERN, externs)
    warnings = "".join(
        f"qor: warning: {path}: {name} has a value but no extern declaration\n"
        for name in externs
        if name not in ("$n", "$s")
    )
    status, out, err = run_qor("json", path, *extern_flags(externs))
    assert (status, out) == (1, "")
    # The warnings, the error line, then the report as the module raises it.
    assert err.startswith(warnings)
    error_line, report = without_prefix(err, warnings).split("\n", 1)
    assert error_line.startswith(f"{path}:") and " error: " in error_line
    assert report == str(raised.value) + "\n"
    status, out, _ = run_qor("check", "--format", "json", path, *extern_flags(externs))
    assert status == 1
    assert json.loads(out)["report"] == str(raised.value)


def test_later_externs_replace_earlier_ones_in_their_place(write_files):
    (path,) = write_files({"doc.qor": NEEDS_EXTERN})
    externs = {"$s": "0", "$n": "0"}
    # A dict keeps a key's first place: $s stays first although its value is
    # replaced; the flags come after the file.
    expected_dict = {"$s": "1-0", "$n": "0"}
    with pytest.raises(ValueError) as raised:
        vazazade.parse_with_externals(NEEDS_EXTERN, expected_dict)
    file_path = externs_file(write_files, json.dumps(externs))
    status, _, err = run_qor("json", path, "--externs", file_path, "--extern", "$s=1-0")
    assert (status, err) == (
        1,
        f"{path}: error: Error parsing extern value for $s: for any range n-k, k>=n must be "
        f"true. 0<1\n{raised.value}\n",
    )


@pytest.mark.parametrize(
    "content, arguments, message",
    [
        ('{"$n": 2}', [], 'the value of "$n" is not a string'),
        ('["$n"]', [], "expected a JSON object"),
        ('{"$n": "2"', [], "not valid JSON"),
        ('{"$n": "2"}', ["--extern", "$s"], "--extern takes '$name=QOR TEXT'"),
        ('{"$n": "2", "$s": {"a": [1, {"b": "c"}]}}', [], 'the value of "$s" is not a string'),
        ('{"$n": "2", "$n": null}', [], 'the value of "$n" is not a string'),
        ('{"$n": "2"} {}', [], "not valid JSON"),
        ('{"$n": "2"}\0]]] not JSON', [], "externs.json:1:12: not valid JSON: invalid literal, expected end of input"),
        ('{"$n": "2", "$\\"\u00a0": 1}', [], 'the value of "$\\"\\u00a0" is not a string'),
    ],
)
def test_extern_usage_errors(write_files, content, arguments, message):
    (document,) = write_files({"doc.qor": NEEDS_EXTERN})
    path = externs_file(write_files, content)
    for command in ("check", "json", "debug"):
        status, out, err = run_qor(command, document, "--externs", path, *arguments)
        assert status == 2 and out == ""
        assert err.count("\n") == 1 and message in err


def test_externs_file_keys_given_twice_keep_the_last_value(write_files):
    (path,) = write_files({"doc.qor": NEEDS_EXTERN})
    content = '{"$s": 7, "$n": {"x": ["0"]}, "$s": "TAG(\\"x\\")", "$n": "2"}'
    expected = vazazade.parse_with_externals(NEEDS_EXTERN, {"$s": 'TAG("x")', "$n": "2"})
    assert run_qor("json", path, "--externs", externs_file(write_files, content)) == (
        0,
        expected.json() + "\n",
        "",
    )


def test_externs_file_with_many_keys_is_read_in_linear_time(write_files):
    # Read as an order-keeping tree, 80,000 keys took 14 s and this file
    # several minutes, past run_qor's time-out; read in one pass it takes
    # about a second.
    (path,) = write_files({"doc.qor": NEEDS_EXTERN})
    externs = {"$k%d" % index: "1" for index in range(300_000)}
    externs.update(EXTERNS)
    expected = vazazade.parse_with_externals(NEEDS_EXTERN, EXTERNS)
    file_path = externs_file(write_files, json.dumps(externs))
    status, out, err = run_qor("json", path, "--externs", file_path)
    assert (status, out) == (0, expected.json() + "\n")
    # Each key the document does not declare is warned of once.
    assert err.count("has a value but no extern declaration\n") == 300_000
