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


@pytest.mark.parametrize(
    ("arguments", "status"),
    [
        (["valid.qor", "--record", "met.json"], 0),
        (["valid.qor", "--record", "unmet.json", "--format", "json"], 1),
        (["--help"], 0),
        ([], 2),
    ],
)
def test_the_audit_module_runs_qor_audit(tmp_path, arguments, status):
    (tmp_path / "valid.qor").write_text('SELECT 1 FROM CLASS(MATH 1210) : "Calculus";\n', encoding="utf-8")
    (tmp_path / "met.json").write_text('{"courses": [{"course": "MATH 1210"}]}', encoding="utf-8")
    (tmp_path / "unmet.json").write_text('{"courses": []}', encoding="utf-8")
    audited = run([sys.executable, "-m", "vazazade.audit"], arguments, tmp_path)
    assert audited == run([str(QOR), "audit"], arguments, tmp_path)
    assert audited[0] == status and audited[1] + audited[2] != b""
