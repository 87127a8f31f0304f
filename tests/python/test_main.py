"""``python -m vazazade`` is the qor command line."""

import subprocess
import sys
from pathlib import Path

import pytest

QOR = Path(sys.executable).parent / "qor"


def run(command, arguments, tmp_path):
    completed = subprocess.run([*command, *arguments], cwd=tmp_path, capture_output=True, timeout=120)
    return completed.returncode, completed.stdout, completed.stderr


@pytest.mark.parametrize(
    "arguments",
    [
        ["--version"],
        ["check", "valid.qor", "invalid.qor"],
        ["json", "--pretty", "valid.qor"],
        ["extern-value", "1-3"],
        ["check", "missing.qor"],
        ["no-such-command"],
    ],
)
def test_runs_the_installed_qor(tmp_path, arguments):
    (tmp_path / "valid.qor").write_text('SELECT 1 FROM TAG("W") : "x";\n', encoding="utf-8")
    (tmp_path / "invalid.qor").write_text("SELECT FROM TAG(\"W\");\n", encoding="utf-8")
    assert run([sys.executable, "-m", "vazazade"], arguments, tmp_path) == run([str(QOR)], arguments, tmp_path)
