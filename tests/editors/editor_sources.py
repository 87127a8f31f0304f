"""The QOR texts the editor support is checked on: the example files, their
extern values, and the ```qor blocks of the README and the guides."""

import json
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools"))

import doc_examples  # noqa: E402

PAGES = ["README.md"] + sorted(
    str(path.relative_to(ROOT)) for path in (ROOT / "docs").glob("*.md"))

# Blocks that show a lexical mistake on purpose: (page, block text).
LEXICALLY_WRONG_BLOCKS = {
    ("docs/language.md", 'SELECT 1 - 3 FROM TAG("Writing") : "Writing";'),
}


def example_files():
    return sorted((ROOT / "examples").glob("*.qor"))


def example_texts():
    """(name, text) of every example file and of every extern value beside one."""
    texts = []
    for path in example_files():
        texts.append((path.name, path.read_text(encoding="utf-8")))
        externs = path.with_suffix(".externs.json")
        if externs.exists():
            for name, value in json.loads(externs.read_text(encoding="utf-8")).items():
                texts.append((f"{externs.name} {name}", value))
    return texts


def doc_blocks():
    """(page, line, text, lexically valid) of every ```qor block."""
    found = []
    for page in PAGES:
        for block in doc_examples.blocks((ROOT / page).read_text(encoding="utf-8")):
            if block.info.split()[:1] == ["qor"]:
                valid = (page, block.body) not in LEXICALLY_WRONG_BLOCKS
                found.append((page, block.line, block.body + "\n", valid))
    return found


def externs_for(path):
    values = path.with_suffix(".externs.json")
    return json.loads(values.read_text(encoding="utf-8")) if values.exists() else {}
