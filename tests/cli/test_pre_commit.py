"""The pre-commit configuration of docs/cli.md, run by pre-commit itself in a
fresh git repository with the installed qor."""

import os
import re
import subprocess
import sys
from pathlib import Path

import pytest

from qor_documents import SYNTAX_ERROR, VALID
from qor_run import QOR

ROOT = Path(__file__).resolve().parents[2]

# pre-commit comes from PyPI and takes a few seconds a run: tools/test_wheel.sh
# installs it and sets this variable on one Python only.
pytestmark = pytest.mark.skipif(
    not os.environ.get("VAZAZADE_TEST_PRE_COMMIT"),
    reason="set VAZAZADE_TEST_PRE_COMMIT=1 with pre-commit installed to run the documented hooks",
)


def documented_local_config():
    page = (ROOT / "docs" / "cli.md").read_text(encoding="utf-8")
    blocks = re.findall(r"```yaml\n(.*?)```", page[page.index("## In CI"):], re.S)
    (config,) = [block for block in blocks if "repo: local" in block]
    return config


def git(repository, *arguments):
    subprocess.run(["git", *arguments], cwd=repository, check=True, capture_output=True)


EXAMPLES = ROOT / "examples"
FILES = {
    "requirements/core.qor": VALID,
    "requirements/general-education.qor": (EXAMPLES / "general-education.qor").read_text(encoding="utf-8"),
    "requirements/general-education.externs.json":
        (EXAMPLES / "general-education.externs.json").read_text(encoding="utf-8"),
}


@pytest.mark.parametrize(
    "extra_files, status, invalid",
    [
        ({}, 0, []),
        ({"requirements/broken.qor": SYNTAX_ERROR}, 1, ["requirements/broken.qor"]),
    ],
)
def test_documented_local_hooks(tmp_path, extra_files, status, invalid):
    repository = tmp_path / "repository"
    for name, text in {**FILES, **extra_files, ".pre-commit-config.yaml": documented_local_config()}.items():
        (repository / name).parent.mkdir(parents=True, exist_ok=True)
        (repository / name).write_text(text, encoding="utf-8")
    git(repository, "init", "-q")
    git(repository, "config", "user.name", "Test")
    git(repository, "config", "user.email", "test@example.invalid")
    git(repository, "add", ".")
    git(repository, "commit", "-q", "-m", "Requirements")
    # language: system runs the qor found on PATH: the installed one.
    environment = {**os.environ, "PRE_COMMIT_HOME": str(tmp_path / "pre-commit-home"),
                   "PATH": f"{QOR.parent}{os.pathsep}{os.environ['PATH']}"}
    run = subprocess.run([sys.executable, "-m", "pre_commit", "run", "--all-files", "--color", "never"],
                         cwd=repository, env=environment, capture_output=True, text=True, timeout=300)
    assert run.returncode == status, run.stdout + run.stderr
    # Every hook ran on a file of its own (none "Skipped").
    assert re.findall(r"\.(Passed|Failed|Skipped)$", run.stdout, re.M) == \
        ["Failed" if invalid else "Passed", "Passed"], run.stdout
    assert re.findall(r"^(\S+):\d+:\d+: error: ", run.stdout, re.M) == invalid, run.stdout
