"""The README is also the package's description, shown away from the source
tree (on an index page), where a link relative to the repository leads
nowhere: its links are absolute or point inside the page."""

import re
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools"))

import doc_examples  # noqa: E402

INLINE_CODE = re.compile(r"`+[^`]*`+")
LINK_TARGETS = [
    re.compile(r"\]\(\s*<?([^)\s>]*)"),  # [text](target) and ![alt](target)
    re.compile(r"^ {0,3}\[[^\]]+\]:\s*<?([^\s>]+)", re.MULTILINE),  # [label]: target
    re.compile(r"""\b(?:href|src)\s*=\s*["']([^"']*)""", re.IGNORECASE),  # HTML
]
ABSOLUTE = re.compile(r"^(?:[a-z][a-z0-9+.-]*:|#)", re.IGNORECASE)


def link_targets(page):
    prose = doc_examples.FENCE.sub("", page)
    prose = INLINE_CODE.sub("", prose)
    return [match.group(1) for pattern in LINK_TARGETS for match in pattern.finditer(prose)]


def test_readme_links_work_away_from_the_source_tree():
    targets = link_targets((ROOT / "README.md").read_text(encoding="utf-8"))
    relative = [target for target in targets if not ABSOLUTE.match(target)]
    assert not relative, f"links relative to the repository in README.md: {relative}"


@pytest.mark.parametrize("page, targets", [
    ("See [the guide](docs/cli.md) and ![logo](img/logo.png).", ["docs/cli.md", "img/logo.png"]),
    ("[guide][g]\n\n[g]: docs/cli.md\n", ["docs/cli.md"]),
    ('<a href="docs/cli.md">guide</a> <img src="logo.png">', ["docs/cli.md", "logo.png"]),
    ("[limits](#limits) [home](https://vazazade.invalid/)", ["#limits", "https://vazazade.invalid/"]),
    ("```python\nvalues[0](x)\n```\n`a[0](b)`", []),
])
def test_link_targets_are_found(page, targets):
    assert link_targets(page) == targets
