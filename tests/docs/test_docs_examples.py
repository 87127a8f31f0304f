"""The examples of the documentation show what the library really gives."""

import doctest
import re
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools"))

import doc_examples  # noqa: E402

PAGES = ["README.md", "docs/language.md", "docs/json.md", "docs/audit.md"]


@pytest.mark.parametrize("page", PAGES)
def test_shown_results_are_the_librarys(page):
    problems = doc_examples.mismatches((ROOT / page).read_text(encoding="utf-8"))
    assert not problems, "\n\n".join(f"{page}:{line}: {problem}" for line, problem in problems)


@pytest.mark.parametrize("page", PAGES)
def test_python_sessions(page, monkeypatch):
    monkeypatch.chdir(ROOT)  # the sessions name files relative to the repository
    text = (ROOT / page).read_text(encoding="utf-8")
    sessions = [block for block in doc_examples.blocks(text) if block.info == "pycon"]
    parser = doctest.DocTestParser()
    # No options: the sessions pass as `python -m doctest PAGE` runs them, each
    # example setting the options it needs.
    runner = doctest.DocTestRunner()
    globs = {}
    for block in sessions:
        # One session per page: later blocks see the names of earlier ones.
        test = parser.get_doctest(block.body + "\n", globs, page, page, block.line)
        runner.run(test, clear_globs=False)
        globs = test.globs
    assert runner.failures == 0, f"{runner.failures} failing example(s) in {page}, shown above"


@pytest.mark.skipif(sys.version_info < (3, 10), reason="sys.stdlib_module_names is new in Python 3.10")
@pytest.mark.parametrize("page", PAGES)
def test_a_session_needing_another_package_says_how_to_install_it(page):
    text = (ROOT / page).read_text(encoding="utf-8")
    sessions = "\n".join(block.body for block in doc_examples.blocks(text) if block.info == "pycon")
    imported = set(re.findall(r"^(?:>>>|\.\.\.) +(?:import|from) +(\w+)", sessions, re.MULTILINE))
    packages = sorted(imported - set(sys.stdlib_module_names) - {"vazazade"})
    assert [package for package in packages if f"pip install {package}" not in text] == []


@pytest.mark.parametrize("page_name", ["language.md", "audit.md"])
def test_every_shown_result_is_compared(page_name):
    page = (ROOT / "docs" / page_name).read_text(encoding="utf-8")
    shown = [example.result for example in doc_examples.examples(page) if example.result]
    assert shown
    for block in shown:
        drifted = page[:block.end] + " " + page[block.end:]
        assert [line for line, _ in doc_examples.mismatches(drifted)] == [block.line]


@pytest.mark.parametrize("page, problem", [
    ('```qor\nSELECT 1 FROM TAG("W");\n```\n', "does not parse"),
    ('```qor\nSELECT 1 FROM TAG("W") : "w";\n```\n\n```text\nsome report\n```\n',
     "but the library gives (json)"),
    ('```qor\nextern $x;\nSELECT $x FROM TAG("W") : "w";\n```\n\n'
     '```json externs\n{"$x": "0"}\n```\n', "Error parsing extern value for $x"),
    ('```qor\nSELECT 1 FROM CLASS(MATH 1210) : "c";\n```\n\n```json record\n{}\n```\n',
     "shows no result for its record"),
    ('```qor\nSELECT 1 FROM CLASS(MATH 1210) : "c";\n```\n\n```json record\n{}\n```\n\n'
     '```json\n{}\n```\n', "but the library gives (json)"),
    ('```qor\nSELECT 1 FROM CLASS(MATH 1210) : "c";\n```\n\n```json record\n{"courses": 1}\n```\n\n'
     '```text\nsome report\n```\n', "record"),
])
def test_faults_in_pages_are_found(page, problem):
    (found,) = doc_examples.mismatches(page)
    assert problem in found[1]
