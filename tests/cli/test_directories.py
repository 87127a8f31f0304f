"""Directories given to check and fmt: which files below them are taken."""

import shutil
import subprocess

import pytest
from qor_run import run_qor, without_prefix, without_suffix

MESSY = "SELECT 1 FROM CLASS(MATH 1234):\"x\";\n"
HAS_GIT = shutil.which("git") is not None


def files_taken(command, *arguments):
    """The files a run of check --verbose or fmt --check names, in order."""
    if command == "check":
        _, out, _ = run_qor("check", "--verbose", *arguments)
        return [without_suffix(line, ": ok") for line in out.splitlines()[:-1]]
    _, _, err = run_qor("fmt", "--check", *arguments)
    return [without_prefix(line, "would reformat ") for line in err.splitlines()[:-1]]


def make_tree(root, names):
    for name in names:
        (root / name).parent.mkdir(parents=True, exist_ok=True)
        (root / name).write_text(MESSY)


@pytest.mark.parametrize("command", ["check", "fmt"])
def test_hidden_files_and_directories_below_a_directory_are_passed_over(tmp_path, command):
    make_tree(tmp_path, ["a.qor", ".hidden.qor", ".cache/b.qor", "sub/c.qor", "sub/.d/e.qor"])
    assert files_taken(command, tmp_path) == [f"{tmp_path}/a.qor", f"{tmp_path}/sub/c.qor"]
    # Named on the command line, they are taken.
    assert files_taken(command, tmp_path / ".cache", tmp_path / ".hidden.qor") == [
        f"{tmp_path}/.cache/b.qor",
        f"{tmp_path}/.hidden.qor",
    ]


@pytest.mark.skipif(not HAS_GIT, reason="needs git")
@pytest.mark.parametrize("command", ["check", "fmt"])
def test_files_git_ignores_are_left_out_unless_named(tmp_path, command):
    make_tree(tmp_path, ["a.qor", "build/b.qor", "sub/c.gen.qor", "sub/d.qor", "kept.gen.qor"])
    (tmp_path / ".gitignore").write_text("build/\n*.gen.qor\n")
    subprocess.run(["git", "init", "-q", str(tmp_path)], check=True)
    # A file git tracks is not ignored, whatever the patterns say.
    subprocess.run(["git", "-C", str(tmp_path), "add", "-f", "kept.gen.qor"], check=True)
    assert files_taken(command, tmp_path) == [
        f"{tmp_path}/a.qor",
        f"{tmp_path}/kept.gen.qor",
        f"{tmp_path}/sub/d.qor",
    ]
    assert files_taken(command, tmp_path / "build", tmp_path / "sub/c.gen.qor") == [
        f"{tmp_path}/build/b.qor",
        f"{tmp_path}/sub/c.gen.qor",
    ]


def test_outside_a_git_work_tree_nothing_is_ignored(tmp_path):
    make_tree(tmp_path, ["a.qor", "build/b.qor"])
    (tmp_path / ".gitignore").write_text("build/\n")
    assert files_taken("check", tmp_path) == [f"{tmp_path}/a.qor", f"{tmp_path}/build/b.qor"]


def test_check_of_a_directory_checks_its_files_in_path_order(tmp_path):
    make_tree(tmp_path, ["b.qor", "a/z.qor", "notes.txt"])
    (tmp_path / "a" / "bad.qor").write_text("SELECT")
    status, out, _ = run_qor("check", tmp_path)
    assert status == 1
    assert out.startswith(f"{tmp_path}/a/bad.qor:1:7: error: ")
    assert out.endswith("checked 3 files: 2 valid, 1 invalid\n")
