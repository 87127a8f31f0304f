"""Usage errors: their form, suggested commands, -V, extern options and files."""

import pytest
from importlib.metadata import version
from qor_run import run_qor
from qor_documents import NEEDS_EXTERN, VALID

MAIN_HELP = "For more information, run 'qor --help'.\n"
CHECK_HELP = "For more information, run 'qor check --help'.\n"


@pytest.mark.parametrize(
    "arguments, error",
    [
        (["chek", "x.qor"], "qor: error: unknown command 'chek' (did you mean 'check'?)\n" + MAIN_HELP),
        (["frmt", "."], "qor: error: unknown command 'frmt' (did you mean 'fmt'?)\n" + MAIN_HELP),
        (["Json"], "qor: error: unknown command 'Json' (did you mean 'json'?)\n" + MAIN_HELP),
        (["zzz"], "qor: error: unknown command 'zzz'\n" + MAIN_HELP),
        ([], "qor: error: a subcommand is required\n" + MAIN_HELP),
        (["check", "--bogus", "x.qor"],
         "qor: error: the following argument was not expected: --bogus\n" + CHECK_HELP),
        (["check", "--verbos", "x.qor"],
         "qor: error: the following argument was not expected: --verbos (did you mean '--verbose'?)\n"
         + CHECK_HELP),
        (["fmt", "--chek", "x.qor"],
         "qor: error: the following argument was not expected: --chek (did you mean '--check'?)\n"
         "For more information, run 'qor fmt --help'.\n"),
        (["check", "--format", "xml", "x.qor"],
         "qor: error: --format: xml not in {human,concise,json,github}\n" + CHECK_HELP),
        (["check", "-q", "-v", "x.qor"], "qor: error: --verbose excludes --quiet\n" + CHECK_HELP),
        (["check", "-", "-"], "qor: error: standard input ('-') can be given only once\n"),
        (["fmt", "-", "-"], "qor: error: standard input ('-') can be given only once\n"),
        (["json", "x.qor", "--extern", "core=[CLASS(MATH 1234)]"],
         "qor: error: --extern 'core=...': an extern name starts with '$' (did you mean '$core'?)\n"),
        # What the shell leaves of "$core=3" in double quotes.
        (["check", "x.qor", "--extern", "=3"],
         "qor: error: --extern '=...': an extern name starts with '$' (quote the option in single "
         "quotes so that the shell leaves $name alone)\n"),
        # An empty path is not the absence of the option.
        *(([command, "x.qor", "--externs", ""], "qor: error: --externs '': an empty path names no file\n")
          for command in ("check", "json", "debug")),
    ],
)
def test_usage_errors_are_one_line_after_qor_error(arguments, error):
    assert run_qor(*arguments) == (2, "", error)


def test_short_version_flag():
    assert run_qor("-V") == run_qor("--version") == (0, f"qor {version('vazazade')}\n", "")


@pytest.mark.parametrize(
    "content, position, problem",
    [
        ('{"$n": "2"', "1:11", "unexpected end of input"),
        ('{"$n": "2",\n "$s": "x"\n "$t": "y"}', "3:5", "unexpected string literal"),
        # Columns count characters, not bytes.
        ('{"$n": "café" x}', "1:15", "invalid literal"),
        ('{"$n": "2"} {}', "1:13", "unexpected '{'"),
        ("", "1:1", "the file is empty"),
        ("\n  ", "2:3", "the file is empty"),
    ],
)
def test_externs_json_that_does_not_parse_is_named_with_its_position(
    write_files, content, position, problem
):
    document, externs = write_files({"doc.qor": NEEDS_EXTERN, "externs.json": content})
    status, out, err = run_qor("check", document, "--externs", externs)
    assert (status, out) == (2, "")
    assert err.startswith(f"qor: error: {externs}:{position}: not valid JSON: {problem}")
    assert err.count("\n") == 1 and "json.exception" not in err


UNDECLARED = "qor: warning: {dir}/{file}: {name} has a value but no extern declaration"


@pytest.mark.parametrize(
    "command, files, externs, warnings",
    [
        # One document: each value it does not declare, in the order given.
        ("json", ["needs.qor"], ["$n=2", "$zz=1", "$s=3", "$a=1"],
         [UNDECLARED.format(dir="{dir}", file="needs.qor", name=name) for name in ("$zz", "$a")]),
        ("debug", ["plain.qor"], ["$n=2"],
         [UNDECLARED.format(dir="{dir}", file="plain.qor", name="$n")]),
        ("check", ["needs.qor"], ["$n=2", "$s=3", "$zz=1"],
         [UNDECLARED.format(dir="{dir}", file="needs.qor", name="$zz")]),
        ("check", ["needs.qor"], ["$n=2", "$s=3"], []),
        # Several documents: only a value none of them declares.
        ("check", ["needs.qor", "plain.qor"], ["$n=2", "$s=3", "$zz=1"],
         ["qor: warning: $zz has a value but none of the 2 files declares it extern"]),
        # A document that does not parse may declare anything: no warning.
        ("check", ["plain.qor", "broken.qor"], ["$zz=1"], []),
        # A name no document could declare is shown as a JSON string, cut and
        # with what does not print escaped.
        ("json", ["needs.qor"], ["$n=2", "$s=3", "$z\u200b=1", "$" + "y" * 100 + "=1"],
         [UNDECLARED.format(dir="{dir}", file="needs.qor", name=name)
          for name in ('"$z\\u200b"', '"$' + "y" * 63 + '\u2026"')]),
        ("check", ["needs.qor", "plain.qor"], ["$n=2", "$s=3", "$\u00a0=1"],
         ['qor: warning: "$\\u00a0" has a value but none of the 2 files declares it extern']),
    ],
)
def test_values_for_undeclared_externs_are_warned_of_and_change_nothing_else(
    write_files, tmp_path, command, files, externs, warnings
):
    write_files({"needs.qor": NEEDS_EXTERN, "plain.qor": VALID, "broken.qor": "SELECT"})
    paths = [tmp_path / name for name in files]
    flags = [flag for assignment in externs for flag in ("--extern", assignment)]
    status, out, err = run_qor(command, *paths, *flags)
    lines = err.splitlines()
    assert lines[: len(warnings)] == [line.format(dir=tmp_path) for line in warnings]
    assert not any("warning" in line for line in lines[len(warnings):])
    # Without the unused values the run ends the same.
    used = [flag for assignment in externs if assignment[:2] in ("$n", "$s")
            for flag in ("--extern", assignment)]
    quiet_status, quiet_out, _ = run_qor(command, *paths, *used)
    assert (status, out) == (quiet_status, quiet_out)
