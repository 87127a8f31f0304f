"""The editor guide: its Helix configuration is valid TOML that starts the
server for .qor files, and it keeps the places where the server's sections go."""

import re
import sys

import pytest

from editor_sources import ROOT, doc_examples

GUIDE = ROOT / "docs" / "editors.md"


def blocks(info):
    text = GUIDE.read_text(encoding="utf-8")
    return [block.body for block in doc_examples.blocks(text) if block.info == info]


@pytest.mark.skipif(sys.version_info < (3, 11), reason="tomllib is new in Python 3.11")
def test_helix_configuration():
    import tomllib

    [text] = blocks("toml")
    configuration = tomllib.loads(text)
    assert configuration["language-server"]["qor"] == {"command": "qor", "args": ["lsp"]}
    [language] = configuration["language"]
    assert language["name"] == "qor" and language["file-types"] == ["qor"]
    assert language["scope"] == "source.qor" and language["language-servers"] == ["qor"]
    # The optional extern values, once uncommented, are the server's options.
    uncommented = text.replace("# config = ", "config = ")
    externs = tomllib.loads(uncommented)["language-server"]["qor"]["config"]["externs"]
    assert externs == {"$electives": '[TAG("Elective")]'}


def test_the_neovim_section_says_how_to_get_the_neovim_the_tests_use():
    text = GUIDE.read_text(encoding="utf-8")
    section = text[text.index("\n## Neovim\n"):]
    section = section[:section.index("\n## ", 1)]
    requirements = (ROOT / "tests" / "requirements-editors.txt").read_text(encoding="utf-8")
    [neovim] = re.findall(r"^(neovim\S*==\S+);", requirements, re.MULTILINE)
    assert f"    pip install {neovim}\n" in section
    assert "https://github.com/neovim/neovim/releases" in section


@pytest.mark.parametrize("heading", ["## The language server",
                                     "## Language features"])
def test_the_server_sections_are_in_the_guide(heading):
    lines = GUIDE.read_text(encoding="utf-8").splitlines()
    assert lines.count(heading) == 1
