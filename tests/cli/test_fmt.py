"""qor fmt: rewriting in place, standard input, --check, --diff, failures and exit statuses."""

import os
import re
import stat
from pathlib import Path

import pytest
from qor_run import run_qor

REPOSITORY = Path(__file__).resolve().parents[2]

MESSY = 'extern$e ;\n\n\n$core=[ CLASS(CSCI 1400),CLASS( CSCI 1410L ) ];  // core\nSELECT 2 FROM $core:"Core"\n  :3;'
CANONICAL = 'extern $e;\n\n$core = [CLASS(CSCI 1400), CLASS(CSCI 1410L)]; // core\nSELECT 2 FROM $core : "Core" : 3;\n'
BROKEN = 'SELECT 1 FROM CLASS(MATH 1234);\n'


def apply_unified_diff(original, diff):
    """The text a unified diff of one file turns `original` into."""
    lines = original.splitlines(keepends=True)
    result, position, mark = [], 0, None
    diff_lines = diff.splitlines(keepends=True)
    assert diff_lines[0].startswith("--- ") and diff_lines[1].startswith("+++ ")
    for line in diff_lines[2:]:
        hunk = re.match(r"@@ -(\d+),(\d+) \+(\d+),(\d+) @@", line)
        if hunk:
            start, count = int(hunk.group(1)), int(hunk.group(2))
            start = start if count == 0 else start - 1
            result += lines[position:start]
            position = start
            continue
        if line.startswith("\\"):
            # The line before has no line end; a removed one is not in the result.
            if mark != "-":
                result[-1] = result[-1].rstrip("\n")
            continue
        mark = line[0]
        if mark in " -":
            assert lines[position].rstrip("\n") == line[1:].rstrip("\n")
            position += 1
            if line[0] == " ":
                result.append(line[1:])
        else:
            result.append(line[1:])
    return "".join(result + lines[position:])


def test_rewrites_unformatted_files_and_leaves_formatted_ones_untouched(write_files):
    messy, tidy = write_files({"messy.qor": MESSY, "tidy.qor": CANONICAL})
    os.utime(tidy, (1_000_000, 1_000_000))
    status, out, err = run_qor("fmt", messy, tidy)
    assert (status, out, err) == (0, "", "1 file reformatted, 1 file left unchanged\n")
    assert messy.read_text() == CANONICAL
    assert tidy.read_text() == CANONICAL
    assert tidy.stat().st_mtime == 1_000_000


def test_standard_input_to_standard_output():
    assert run_qor("fmt", "-", stdin=MESSY.encode()) == (0, CANONICAL, "")


def test_check_lists_unformatted_files_and_changes_nothing(write_files):
    messy, tidy = write_files({"messy.qor": MESSY, "tidy.qor": CANONICAL})
    assert run_qor("fmt", "--check", messy, tidy) == (
        1,
        "",
        f"would reformat {messy}\n1 file would be reformatted, 1 file already formatted\n",
    )
    assert messy.read_text() == MESSY
    assert run_qor("fmt", "--check", tidy) == (0, "", "1 file already formatted\n")
    assert run_qor("fmt", "--check", "-", stdin=MESSY.encode()) == (
        1,
        "",
        "would reformat <stdin>\n1 file would be reformatted\n",
    )


@pytest.mark.parametrize(
    "before",
    [MESSY, "$a = 1;", "\n\n$a=1;\n$b=2;\n$c=3;\n$d=4;\n$e=5;\n$f=6;\n$g=7;\n$h=8;\n$i=9 ;\n", ""],
)
def test_diff_turns_the_file_into_its_formatted_text(write_files, before):
    (path,) = write_files({"file.qor": before})
    formatted = run_qor("fmt", "-", stdin=before.encode())[1]
    status, out, err = run_qor("fmt", "--diff", path)
    assert path.read_text() == before
    if formatted == before:
        assert (status, out, err) == (0, "", "1 file already formatted\n")
    else:
        assert (status, err) == (1, f"would reformat {path}\n1 file would be reformatted\n")
        assert out.startswith(f"--- {path}\n+++ {path} (formatted)\n")
        assert apply_unified_diff(before, out) == formatted


def test_a_file_that_does_not_parse_is_reported_and_left_alone(write_files):
    broken, messy = write_files({"broken.qor": BROKEN, "messy.qor": MESSY})
    status, out, err = run_qor("fmt", broken, messy)
    assert status == 2
    assert broken.read_text() == BROKEN
    assert messy.read_text() == CANONICAL
    assert f"{broken}: does not parse" in err
    assert "expected variable or <STRING> primitive" in err
    # Not parsing outweighs not being formatted.
    messy.write_text(MESSY)
    status, out, err = run_qor("fmt", "--check", broken, messy)
    assert (status, out) == (2, "")
    assert err.endswith(
        f"would reformat {messy}\n1 file would be reformatted, 1 file would fail to reformat\n"
    )


def test_unreadable_input_and_usage_errors_exit_2(tmp_path):
    assert run_qor("fmt", tmp_path / "missing.qor")[0] == 2
    assert run_qor("fmt", "-", "-")[0] == 2
    assert run_qor("fmt")[0] == 2


def test_directories_give_their_qor_files_in_path_order(write_files, tmp_path):
    (tmp_path / "sub").mkdir()
    first, second, other = write_files(
        {"sub/b.qor": MESSY, "a.qor": MESSY, "notes.txt": MESSY}
    )
    status, out, err = run_qor("fmt", "--check", tmp_path)
    assert (status, out) == (1, "")
    assert err == (
        f"would reformat {tmp_path / 'a.qor'}\nwould reformat {tmp_path / 'sub' / 'b.qor'}\n"
        "2 files would be reformatted\n"
    )
    assert run_qor("fmt", tmp_path)[0] == 0
    assert first.read_text() == second.read_text() == CANONICAL
    assert other.read_text() == MESSY


def test_rewriting_keeps_line_ends_permissions_and_links(write_files, tmp_path):
    crlf, lf = write_files({"crlf.qor": MESSY.replace("\n", "\r\n"), "lf.qor": MESSY})
    os.chmod(crlf, 0o640)
    link = tmp_path / "link.qor"
    link.symlink_to(lf)
    assert run_qor("fmt", crlf, link)[0] == 0
    assert crlf.read_bytes() == CANONICAL.replace("\n", "\r\n").encode()
    assert stat.S_IMODE(crlf.stat().st_mode) == 0o640
    assert link.is_symlink() and lf.read_text() == CANONICAL
    assert sorted(p.name for p in tmp_path.iterdir()) == ["crlf.qor", "lf.qor", "link.qor"]


def test_the_examples_are_formatted():
    status, out, err = run_qor("fmt", "--check", REPOSITORY / "examples")
    assert (status, out) == (0, "") and err.endswith(" already formatted\n")


@pytest.mark.parametrize(
    "flags, report",
    [
        ([], ["2 files reformatted, 1 file left unchanged"]),
        (["--verbose"], ["reformatted {a}", "reformatted {b}", "2 files reformatted, 1 file left unchanged"]),
        (["-q"], []),
        (["--check"], ["would reformat {a}", "would reformat {b}",
                       "2 files would be reformatted, 1 file already formatted"]),
        (["--diff", "--quiet"], []),
        (["--check", "--verbose"], ["would reformat {a}", "would reformat {b}",
                                    "2 files would be reformatted, 1 file already formatted"]),
    ],
)
def test_reports_each_file_and_sums_up_on_standard_error(write_files, flags, report):
    a, b, tidy = write_files({"a.qor": MESSY, "b.qor": MESSY, "tidy.qor": CANONICAL})
    status, out, err = run_qor("fmt", *flags, a, b, tidy)
    assert err.splitlines() == [line.format(a=a, b=b) for line in report]
    assert (out == "") == ("--diff" not in flags)


def test_quiet_still_prints_errors(write_files):
    broken, messy = write_files({"broken.qor": BROKEN, "messy.qor": MESSY})
    status, out, err = run_qor("fmt", "-q", broken, messy)
    assert (status, out) == (2, "")
    assert err.startswith(f"qor: {broken}: does not parse, left unchanged\n")
    assert "reformat" not in err and messy.read_text() == CANONICAL


BOM = "\ufeff"


@pytest.mark.parametrize("text", [CANONICAL, MESSY, CANONICAL.replace("\n", "\r\n")])
def test_a_byte_order_mark_is_removed(write_files, text):
    (path,) = write_files({"bom.qor": BOM + text})
    expected = run_qor("fmt", "-", stdin=text.encode())[1]
    assert run_qor("fmt", "-", stdin=(BOM + text).encode()) == (0, expected, "")
    assert run_qor("fmt", "--check", path) == (
        1,
        "",
        f"would reformat {path}\n1 file would be reformatted\n",
    )
    assert run_qor("fmt", path)[0] == 0
    assert path.read_bytes() == expected.encode()
