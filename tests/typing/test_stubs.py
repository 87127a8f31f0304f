"""The installed package's types, as mypy and basedpyright see them from a
user's script, and the stubs against the module itself."""

import importlib.util
import json
import pathlib
import shutil
import subprocess
import sys

import pytest

# A user's script: each line that reveals a type or misuses the module is
# checked by both type checkers. (line, source, revealed type as mypy and as
# basedpyright print it (mypy's without "builtins."), or None for a line that must be an error)
USER_SCRIPT = [
    ("import vazazade", None),
    ("import vazazade.audit", None),
    ('document = vazazade.parse("")', None),
    ("reveal_type(document)", ('"vazazade.QOR"', '"QOR"')),
    ('reveal_type(vazazade.parse_with_externals("", {"$a": "1"}))', ('"vazazade.QOR"', '"QOR"')),
    ('reveal_type(vazazade.parse_extern_value("1-3"))', ('"str"', '"str"')),
    ("reveal_type(document.json())", ('"str"', '"str"')),
    ("reveal_type(document.json_pretty())", ('"str"', '"str"')),
    ("reveal_type(vazazade.__all__)", ('"list[str]"', '"list[str]"')),
    ('vazazade.parse(b"SELECT 1 FROM TAG(\\"W\\");")', "error"),
    ('vazazade.parse_with_externals("", {"$a": 1})', "error"),
    ("vazazade.parse_extern_value(qor=1)", "error"),
    ("vazazade.QOR.version(document, 2)", "error"),
    ("vazazade.QOR()", "error"),
    ("reveal_type(vazazade.__version__)", ('"str"', '"str"')),
    ('result = vazazade.audit.audit(document, {"courses": [{"course": "MATH 1210"}]}, share=True)', None),
    ("reveal_type(result)", ('"vazazade.audit.AuditResult"', '"AuditResult"')),
    ("reveal_type(result.satisfied)", ('"bool"', '"bool"')),
    ("reveal_type(result.optimal)", ('"bool"', '"bool"')),
    ("reveal_type(result.json_pretty())", ('"str"', '"str"')),
    ('reveal_type(vazazade.audit.audit("", "{}", catalog="{}", externals={"$a": "1"}))',
     ('"vazazade.audit.AuditResult"', '"AuditResult"')),
    ('vazazade.audit.audit(document, {}, externals=["$a"])', "error"),
    ('vazazade.audit.audit(document, {}, share="yes")', "error"),
    ("vazazade.audit.audit(document, 3)", "error"),
]

REVEALED = {number: expected for number, (_, expected) in enumerate(USER_SCRIPT, 1) if isinstance(expected, tuple)}
ERROR_LINES = {number for number, (_, expected) in enumerate(USER_SCRIPT, 1) if expected == "error"}


@pytest.fixture(scope="module")
def user_script(tmp_path_factory):
    directory = tmp_path_factory.mktemp("user")
    script = directory / "user_script.py"
    script.write_text("\n".join(source for source, _ in USER_SCRIPT) + "\n", encoding="utf-8")
    return script


def run(arguments, cwd):
    # Run outside the repository, so that only the installed package is found.
    return subprocess.run(arguments, cwd=cwd, capture_output=True, text=True, timeout=300)


def test_package_layout_carries_the_stubs():
    origin = pathlib.Path(importlib.util.find_spec("vazazade").origin)
    assert origin.name.startswith("__init__.") and origin.suffix == ".so"
    assert (origin.parent / "__init__.pyi").is_file()
    assert (origin.parent / "py.typed").is_file()
    assert (origin.parent / "audit.py").is_file() and (origin.parent / "_audit.pyi").is_file()


def test_mypy_strict(user_script):
    checked = run([sys.executable, "-m", "mypy", "--strict", "--no-incremental", user_script.name], user_script.parent)
    # One message a line: "user_script.py:3: note: Revealed type is ..."
    messages = {}
    for line in checked.stdout.splitlines():
        parts = line.split(":", 3)
        if len(parts) == 4 and parts[0] == user_script.name:
            text = parts[3].strip().replace("builtins.", "")
            messages.setdefault(int(parts[1]), []).append((parts[2].strip(), text))
    assert {n for n, found in messages.items() if any(kind == "error" for kind, _ in found)} == ERROR_LINES, checked.stdout
    for number, (mypy_type, _) in REVEALED.items():
        assert ("note", "Revealed type is " + mypy_type) in messages.get(number, []), checked.stdout
    assert checked.returncode == 1


def test_basedpyright(user_script):
    checker = shutil.which("basedpyright", path=str(pathlib.Path(sys.executable).parent))
    assert checker is not None, "basedpyright is not installed beside this Python"
    checked = run([checker, "--outputjson", "--pythonpath", sys.executable, user_script.name], user_script.parent)
    report = json.loads(checked.stdout)
    diagnostics = {}
    for diagnostic in report["generalDiagnostics"]:
        line = diagnostic["range"]["start"]["line"] + 1
        diagnostics.setdefault(line, []).append((diagnostic["severity"], diagnostic["message"]))
    assert {n for n, found in diagnostics.items() if any(s == "error" for s, _ in found)} == ERROR_LINES, checked.stdout
    for number, (_, pyright_type) in REVEALED.items():
        revealed = [message for severity, message in diagnostics.get(number, []) if severity == "information"]
        assert len(revealed) == 1 and revealed[0].endswith(" is " + pyright_type), checked.stdout


def test_stubs_match_the_module(tmp_path):
    checked = run([sys.executable, "-m", "mypy.stubtest", "vazazade"], tmp_path)
    assert checked.returncode == 0, checked.stdout + checked.stderr
