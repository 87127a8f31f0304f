"""The project's version, read from its one source: project() in CMakeLists.txt."""

import pathlib
import re

_CMAKE_LISTS = pathlib.Path(__file__).resolve().parents[2] / "CMakeLists.txt"
VERSION = re.search(
    r"project\(vazazade VERSION ([0-9]+\.[0-9]+\.[0-9]+)", _CMAKE_LISTS.read_text(encoding="utf-8")
).group(1)
