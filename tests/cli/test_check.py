import json
from pathlib import Path

import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st
import vazazade
from qor_run import run_qor
from qor_documents import (
    INVALID,
    PRIORITY_TOO_LARGE,
    SYNTAX_ERROR,
    UNDEFINED_VARIABLE,
    VALID,
    VALID_RICH,
)


def module_report(text):
    with pytest.raises(ValueError) as raised:
        vazazade.parse(text)
    return str(raised.value)


@pytest.mark.parametrize(
    "files, status",
    [
        ({"a.qor": VALID, "b.qor": VALID_RICH}, 0),
        ({"a.qor": VALID, "b.qor": SYNTAX_ERROR}, 1),
        ({"a.qor": VALID, "b.qor": b"\xff"}, 2),
        # An I/O error outweighs an invalid file: the run did not see all its input.
        ({"a.qor": SYNTAX_ERROR, "b.qor": b"SELECT \xc3"}, 2),
    ],
)
def test_exit_status(write_files, files, status):
    assert run_qor("check", *write_files(files))[0] == status


def test_human_output_names_each_invalid_file_with_the_module_report(write_files):
    paths = write_files({"ok.qor": VALID, "bad1.qor": SYNTAX_ERROR, "bad2.qor": PRIORITY_TOO_LARGE})
    status, out, err = run_qor("check", *paths)
    assert status == 1 and err == ""
    assert out == (
        f"{paths[1]}:1:8: error: expected quantity: (single: u16) or (multiple: u16-u16)\n"
        f"{module_report(SYNTAX_ERROR)}\n"
        f"{paths[1]}:1:8: help: expected a number of courses such as 2, a range such as 1-3, "
        "or a variable\n\n"
        # The number's place, found by the command line: the report has none.
        f"{paths[2]}:1:40: error: selection could not fit as u16\n"
        f"{module_report(PRIORITY_TOO_LARGE)}\n"
        f"{paths[2]}:1:40: help: numbers in QOR go up to 65535\n\n"
        "checked 3 files: 1 valid, 2 invalid\n"
    )


def test_verbose_adds_a_line_per_valid_file_in_argument_order(write_files):
    paths = write_files({"b.qor": VALID, "bad.qor": SYNTAX_ERROR, "a.qor": VALID_RICH})
    status, out, _ = run_qor("check", "--verbose", *paths)
    assert status == 1
    assert out.splitlines()[0] == f"{paths[0]}: ok"
    assert out.index(f"{paths[1]}:1:8: error: ") < out.index(f"{paths[2]}: ok")
    assert out.endswith("checked 3 files: 2 valid, 1 invalid\n")


def test_standard_input(write_files):
    assert run_qor("check", "-", stdin=VALID.encode()) == (
        0,
        "checked 1 file: 1 valid, 0 invalid\n",
        "",
    )
    status, out, _ = run_qor("check", "--format", "json", "-", stdin=SYNTAX_ERROR.encode())
    assert status == 1
    assert json.loads(out)["path"] == "<stdin>"
    assert json.loads(out)["report"] == module_report(SYNTAX_ERROR)


@pytest.mark.parametrize(
    "text, expected",
    [
        (VALID, {"ok": True}),
        (
            SYNTAX_ERROR,
            {"ok": False, "line": 1, "column": 8, "end_line": None, "end_column": None,
             "message": "expected quantity: (single: u16) or (multiple: u16-u16)",
             "hint": "expected a number of courses such as 2, a range such as 1-3, or a variable"},
        ),
        (
            UNDEFINED_VARIABLE,
            {"ok": False, "line": 2, "column": 40, "end_line": 2, "end_column": 42,
             "message": "undefined variable `$p`", "hint": None},
        ),
        (
            PRIORITY_TOO_LARGE,
            {"ok": False, "line": None, "column": None, "end_line": None, "end_column": None,
             "message": "selection could not fit as u16: number too large to fit in target type",
             "hint": "numbers in QOR go up to 65535"},
        ),
    ],
)
def test_json_format(write_files, text, expected):
    (path,) = write_files({"doc.qor": text})
    status, out, _ = run_qor("check", "--format", "json", path)
    assert status == (0 if expected["ok"] else 1)
    assert out.endswith("\n") and out.count("\n") == 1
    result = json.loads(out)
    expected = {"path": str(path), **expected}
    if not expected["ok"]:
        expected["report"] = module_report(text)
    assert result == expected


def test_json_format_keeps_a_file_name_that_is_not_utf8_readable(write_files):
    # The name holds the byte 0xFF, which the file system encoding maps to "\udcff".
    (path,) = write_files({"bad\udcff.qor": VALID})
    status, out, _ = run_qor("check", "--format", "json", path)
    assert status == 0
    assert json.loads(out) == {"path": str(path).replace("\udcff", "\ufffd"), "ok": True}


def test_github_format_escapes_properties_and_message(write_files):
    paths = write_files({"a,b:c%.qor": UNDEFINED_VARIABLE, "d.qor": PRIORITY_TOO_LARGE,
                         "e.qor": SYNTAX_ERROR, "f.qor": VALID})
    status, out, _ = run_qor("check", "--format", "github", *paths)
    assert status == 1
    directory = str(paths[0].parent).replace(":", "%3A").replace(",", "%2C")
    assert out.splitlines() == [
        # The stretch $p covers columns 40 and 41.
        f"::error file={directory}/a%2Cb%3Ac%25.qor,line=2,col=40,endLine=2,endColumn=41"
        "::undefined variable `$p`",
        f"::error file={directory}/d.qor::selection could not fit as u16: number too large to fit in target type",
        f"::error file={directory}/e.qor,line=1,col=8"
        "::expected quantity: (single: u16) or (multiple: u16-u16)",
        "checked 4 files: 1 valid, 3 invalid",
    ]


@pytest.mark.parametrize(
    "content",
    [b"\xff", b"SELECT \xc0\x80", b"\xed\xa0\x80", b"ok \xe2\x82", b"\xf4\x90\x80\x80",
     b"caf\xc3\xa9 \x80"],
)
def test_bad_utf8_is_an_io_error_at_its_byte_offset(write_files, content):
    (path,) = write_files({"bad.qor": content})
    with pytest.raises(UnicodeDecodeError) as decoding:
        content.decode("utf-8")
    status, out, err = run_qor("check", path)
    assert status == 2
    assert err == f"qor: {path}: not valid UTF-8 at byte offset {decoding.value.start}\n"
    assert out == "checked 1 file: 0 valid, 0 invalid, 1 not checked\n"


def test_a_missing_file_is_an_io_error_and_a_directory_gives_its_files(tmp_path, write_files):
    (valid,) = write_files({"ok.qor": VALID})
    missing = tmp_path / "missing.qor"
    status, out, err = run_qor("check", missing, valid, tmp_path)
    assert status == 2
    lines = err.splitlines()
    assert len(lines) == 1
    assert lines[0].startswith(f"qor: {missing}: ") and "No such file" in lines[0]
    assert out == "checked 3 files: 2 valid, 0 invalid, 1 not checked\n"


@pytest.mark.skipif(not Path("/proc/self/mem").exists(), reason="needs Linux's /proc")
def test_a_read_error_is_not_taken_for_the_end_of_the_file():
    # Reading a process's memory from offset 0, which is never mapped, fails.
    status, out, err = run_qor("check", "/proc/self/mem")
    assert status == 2
    assert err.startswith("qor: /proc/self/mem: read failed: ") and err.count("\n") == 1
    assert out == "checked 1 file: 0 valid, 0 invalid, 1 not checked\n"


def test_many_files_in_parallel_match_one_by_one(write_files):
    texts = [VALID, VALID_RICH, *INVALID]
    files = {f"doc{i:03}.qor": texts[i % len(texts)] + "\n" * (i % 7) for i in range(60)}
    paths = write_files(files)
    for output_format in ("human", "json"):
        status, together, _ = run_qor("check", "--verbose", "--format", output_format, *paths)
        assert status == 1
        one_by_one = "".join(
            run_qor("check", "--verbose", "--format", output_format, path)[1]
            .replace("checked 1 file: 1 valid, 0 invalid\n", "")
            .replace("checked 1 file: 0 valid, 1 invalid\n", "")
            for path in paths
        )
        if output_format == "human":
            one_by_one += "checked 60 files: 24 valid, 36 invalid\n"
        assert together == one_by_one


@pytest.mark.parametrize(
    "arguments",
    [["check"], ["check", "--format", "xml", "a.qor"], ["check", "-", "-"], ["frobnicate"], []],
)
def test_usage_errors(arguments):
    status, _, err = run_qor(*arguments)
    assert status == 2
    assert err


# Bytes near valid UTF-8: pieces of encoded text with stray lead, continuation
# and out-of-range bytes mixed in.
UTF8_PIECES = st.one_of(
    st.text(max_size=4).map(lambda text: text.encode("utf-8", "surrogatepass")),
    st.sampled_from([b"\x80", b"\xbf", b"\xc0\x80", b"\xc2", b"\xe0\x80\x80", b"\xe0\xa0",
                     b"\xed\xa0\x80", b"\xed\x9f", b"\xf0\x80\x80\x80", b"\xf0\x90",
                     b"\xf4\x90\x80\x80", b"\xf4\x8f", b"\xf5", b"\xff"]),
)


@settings(deadline=None, max_examples=150, suppress_health_check=[HealthCheck.too_slow])
@given(st.lists(UTF8_PIECES, max_size=8).map(b"".join))
def test_input_is_refused_exactly_where_strict_utf8_decoding_fails(content):
    status, _, err = run_qor("check", "-", stdin=content)
    try:
        content.decode("utf-8")
    except UnicodeDecodeError as error:
        assert (status, err) == (2, f"qor: <stdin>: not valid UTF-8 at byte offset {error.start}\n")
    else:
        assert status in (0, 1) and err == ""


@pytest.mark.parametrize(
    "output_format, expected",
    [
        ("human", "{bad}:1:8: error: "),
        ("concise", "{bad}:1:8: "),
        ("github", "::error file={bad},"),
        ("json", '{{"path":"{ok}","ok":true}}\n{{"path":"{bad}","ok":false,'),
    ],
)
def test_quiet_prints_only_what_is_wrong(write_files, output_format, expected):
    ok, bad = write_files({"ok.qor": VALID, "bad.qor": SYNTAX_ERROR})
    status, out, err = run_qor("check", "-q", "--format", output_format, ok, bad)
    assert (status, err) == (1, "")
    assert out.startswith(expected.format(ok=ok, bad=bad))
    assert "checked 2 files" not in out and "ok.qor: ok" not in out
