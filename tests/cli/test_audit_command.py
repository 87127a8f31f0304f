"""qor audit: exit statuses, formats, colour, and the inputs it reads."""

import json
import os
import pty
import subprocess

import pytest

from qor_run import QOR, run_qor

# Greedy claiming in document order fails the second requirement.
GREEDY_TRAP = (
    'SELECT 1 FROM [CLASS(PHIL 1010), CLASS(PHIL 1020)] : "One of two";\n'
    'SELECT 2 FROM [CLASS(PHIL 1010), CLASS(PHIL 1030)] : "Both of two";\n'
)
MET = json.dumps({"courses": [{"course": "PHIL 1010"}, {"course": "PHIL 1020"}, {"course": "PHIL 1030"}]})
UNMET = json.dumps({"courses": [{"course": "PHIL 1010"}, {"course": "PHIL 1030"}]})
IN_PROGRESS = json.dumps({"courses": [{"course": "PHIL 1010"}, {"course": "PHIL 1020"},
                                      {"course": "PHIL 1030", "in_progress": True}]})


@pytest.fixture
def files(write_files):
    paths = write_files({"plan.qor": GREEDY_TRAP, "met.json": MET, "unmet.json": UNMET,
                         "in_progress.json": IN_PROGRESS, "broken.qor": "SELECT FROM CLASS(MATH 1200);",
                         "bad.json": '{"courses": [{"course": "PHIL 1010"}, {"course": "PHIL 10"}]}',
                         "list.json": "[1]"})
    return {path.name: path for path in paths}


def test_exit_status_is_the_verdict(files):
    for record, expected in [("met.json", 0), ("in_progress.json", 0), ("unmet.json", 1)]:
        status, out, err = run_qor("audit", files["plan.qor"], "--record", files[record])
        assert (status, err) == (expected, ""), record
        assert out.endswith("\n") and "\x1b[" not in out
    status, out, _ = run_qor("audit", files["plan.qor"], "--record", files["unmet.json"], "--format", "json")
    result = json.loads(out)
    assert status == 1 and result["satisfied"] is False
    assert [r["status"] for r in result["requirements"]] == ["satisfied", "partial"]


def test_usage_input_and_document_errors_exit_2(files, tmp_path):
    plan, met = files["plan.qor"], files["met.json"]
    cases = [
        ((files["broken.qor"], "--record", met), "expected"),
        ((plan, "--record", files["bad.json"]), "courses[1]"),
        ((plan, "--record", files["list.json"]), "record"),
        ((plan, "--record", tmp_path / "missing.json"), "missing.json"),
        ((plan, "--record", met, "--catalog", tmp_path), "is a directory"),
        ((plan,), "--record"),
        ((plan, "--record", met, "--format", "xml"), "--format"),
        (("-", "--record", "-"), "standard input"),
        ((plan, "--record", met, "--extern", "$x=SELECT"), "$x"),
        ((plan, "--record", met, "--catalog", ""), "qor: error: --catalog '': an empty path names no file"),
        ((plan, "--record", ""), "qor: error: --record '': an empty path names no file"),
        ((plan, "--record", met, "--externs", ""), "qor: error: --externs '': an empty path names no file"),
    ]
    for arguments, mentioned in cases:
        status, out, err = run_qor("audit", *arguments)
        assert (status, out) == (2, ""), arguments
        assert mentioned in err, (arguments, err)


def test_inputs_from_standard_input_catalog_externs_and_share(write_files):
    document = ('extern $q;\nSELECT 1 FROM CLASS(MATH 1210) : "Calculus";\n'
                'SELECT 1 FROM $q : "Quantitative";\n')
    plan, record, catalog = write_files({
        "plan.qor": document,
        "record.json": json.dumps({"courses": [{"course": "MATH 1210"}]}),
        "catalog.json": json.dumps({"MATH 1210": {"tags": ["Q"]}}),
    })
    externs = ("--extern", '$q=TAG("Q")')
    assert run_qor("audit", plan, "--record", record, "--catalog", catalog, *externs)[0] == 1
    assert run_qor("audit", plan, "--record", record, "--catalog", catalog, "--share", *externs)[0] == 0
    # Without the catalog MATH 1210 carries no tag; the record read from standard input.
    status, out, _ = run_qor("audit", plan, "--record", "-", "--share", "--format", "json", *externs,
                             stdin=record.read_bytes())
    assert status == 1
    assert [r["status"] for r in json.loads(out)["requirements"]] == ["satisfied", "unmet"]


SEQUENCES = ('SELECT 1 FROM [SELECT 2 FROM [SPAN 2010, SPAN 2020], SELECT 2 FROM [FREN 2010, FREN 2020],\n'
             '    PLACEMENT("Language")] : "Second-year language";\n')


@pytest.mark.parametrize("record, status, shown", [
    ({"courses": [{"course": "SPAN 2010"}, {"course": "SPAN 2020"}]}, 0,
     "✓ Second-year language — 1 of 1: SPAN 2010 + SPAN 2020\n"),
    ({"courses": [{"course": "FREN 2010"}, {"course": "FREN 2020", "in_progress": True}]}, 0,
     "◐ Second-year language — 1 of 1: FREN 2010 + FREN 2020 (in progress)\n"),
    ({"placements": ["Language"]}, 0, '✓ Second-year language — 1 of 1: placement "Language"\n'),
    ({"courses": [{"course": "SPAN 2010"}, {"course": "FREN 2020"}]}, 1,
     "✗ Second-year language — 0 of 1\n    still needs 1 more\n"
     "    closest: SPAN 2010 + SPAN 2020 — 1 of 2: SPAN 2010\n        still needs SPAN 2020\n"),
])
def test_one_of_two_sequences_or_a_placement(write_files, record, status, shown):
    plan, record_file = write_files({"plan.qor": SEQUENCES, "record.json": json.dumps(record)})
    run = run_qor("audit", plan, "--record", record_file)
    assert (run[0], run[2]) == (status, "")
    assert run[1].startswith(shown), run[1]
    assert ("\n1 of 1 requirement met" if status == 0 else "\n0 of 1 requirement met.\n") in run[1]


def test_a_bad_repeatable_flag_is_bad_input(write_files):
    plan, record, catalog = write_files({
        "plan.qor": 'SELECT 2 FROM CLASS(MUS 1100) : "Ensemble";\n',
        "record.json": json.dumps({"courses": [{"course": "MUS 1100"}, {"course": "MUS 1100"}]}),
        "catalog.json": json.dumps({"MUS 1100": {"repeatable": 1}}),
    })
    assert run_qor("audit", plan, "--record", record)[0] == 1
    assert run_qor("audit", plan, "--record", record, "--catalog", catalog) == (
        2, "", 'qor: catalog: "MUS 1100".repeatable: expected true or false, got number\n')


def test_a_nul_byte_after_a_record_or_catalog_is_refused(write_files):
    plan, record, catalog, record_nul, catalog_nul = write_files({
        "plan.qor": 'SELECT 1 FROM CLASS(MATH 1210) : "Calculus";\n',
        "record.json": '{"courses":[{"course":"MATH 1210"}]}',
        "catalog.json": "{}",
        "record_nul.json": b'{"courses":[{"course":"MATH 1210"}]}\0]]] not JSON',
        "catalog_nul.json": b"{}\n\0",
    })
    assert run_qor("audit", plan, "--record", record, "--catalog", catalog) == (0, run_qor("audit", plan, "--record", record)[1], "")
    for arguments, message in [
        (("--record", record_nul), "qor: record: not JSON: parse error at line 1, column 37: syntax error while "
         "parsing value - invalid literal; last read: '\"MATH 1210\"}]}<U+0000>'; expected end of input\n"),
        (("--record", record, "--catalog", catalog_nul), "qor: catalog: not JSON: parse error at line 2, column 1: "
         "syntax error while parsing value - invalid literal; last read: '{}<U+000A><U+0000>'; expected end of "
         "input\n"),
    ]:
        assert run_qor("audit", plan, *arguments) == (2, "", message)


def run_on_terminal(arguments, no_colour):
    """Runs qor with its standard output on a pseudo-terminal; returns what it wrote."""
    environment = {key: value for key, value in os.environ.items() if key != "NO_COLOR"}
    if no_colour is not None:
        environment["NO_COLOR"] = no_colour
    leader, follower = pty.openpty()
    try:
        process = subprocess.Popen([str(QOR), *map(str, arguments)], stdout=follower,
                                   stderr=subprocess.DEVNULL, env=environment)
        os.close(follower)
        follower = None
        written = b""
        while True:
            try:
                chunk = os.read(leader, 4096)
            except OSError:  # the terminal is closed once the program has exited
                break
            if not chunk:
                break
            written += chunk
        process.wait(timeout=60)
        return written.decode()
    finally:
        os.close(leader)
        if follower is not None:
            os.close(follower)


def test_colour_only_on_a_terminal_without_no_color(files):
    arguments = ["audit", files["plan.qor"], "--record", files["unmet.json"]]
    plain = run_qor(*arguments)[1]
    assert "\x1b[" not in plain
    for no_colour, coloured in [(None, True), ("", True), ("1", False)]:
        shown = run_on_terminal(arguments, no_colour)
        assert ("\x1b[" in shown) == coloured, no_colour
    # The terminal turns line feeds into CR LF; the words are the same.
    assert run_on_terminal(arguments, "1").replace("\r\n", "\n") == plain


def test_help_lists_the_audit_options():
    status, out, _ = run_qor("audit", "--help")
    assert status == 0
    for option in ("--record", "--catalog", "--share", "--format", "--externs"):
        assert option in out
