"""qor fmt over every document the tests hold: the seeded exactness corpus (generated,
mutated and random documents, with and without extern values), the command-line test
documents and the examples. Formatting keeps each document's JSON, pretty JSON and debug
text where it builds and its comments everywhere, and a second run finds nothing to do."""

import json
import sys
from pathlib import Path

import qor_documents
import vazazade
from qor_run import run_qor

REPOSITORY = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPOSITORY / "tests" / "exactness"))
import exactness_cases  # noqa: E402


def corpus():
    """(text, externals) of every test document, valid or not."""
    documents = []
    for function, arguments in exactness_cases.make_cases():
        if function == "parse":
            documents.append((arguments[0], {}))
        elif function == "parse_with_externals":
            documents.append(arguments)
    documents += [(text, {}) for text in vars(qor_documents).values() if isinstance(text, str)]
    for path in sorted((REPOSITORY / "examples").glob("*.qor")):
        values = path.with_suffix(".externs.json")
        externals = json.loads(values.read_text(encoding="utf-8")) if values.exists() else {}
        documents.append((path.read_bytes().decode("utf-8"), externals))
    return documents


def comments(text):
    """The comments of a text in order, trailing blanks dropped: "//" outside a string."""
    found, in_string, position = [], False, 0
    while position < len(text):
        if in_string:
            in_string = text[position] != '"'
        elif text[position] == '"':
            in_string = True
        elif text.startswith("//", position):
            end = text.find("\n", position)
            end = len(text) if end < 0 else end
            found.append(text[position:end].rstrip(" \t\r"))
            position = end
        position += 1
    return found


def shown(text, externals):
    """What the module gives for a document, or None if it does not build."""
    try:
        result = vazazade.parse_with_externals(text, externals)
    except ValueError:
        return None
    return result.json(), result.json_pretty(), str(result)


def test_formatting_keeps_meaning_and_comments_and_is_idempotent(tmp_path):
    documents, paths = [], []
    for text, externals in corpus():
        try:
            data = text.encode("utf-8")
        except UnicodeEncodeError:  # a lone surrogate: no file can hold it
            continue
        path = tmp_path / ("%05d.qor" % len(paths))
        path.write_bytes(data)
        documents.append((text, externals))
        paths.append(path)

    status, _, _ = run_qor("fmt", tmp_path)
    assert status in (0, 2)
    changed = 0
    for path, (text, externals) in zip(paths, documents):
        formatted = path.read_bytes().decode("utf-8")
        changed += formatted != text
        assert comments(formatted) == comments(text), path.name
        assert shown(formatted, externals) == shown(text, externals), path.name
    assert changed > 0

    # Files that do not parse are reported again; none is listed as unformatted.
    status, out, _ = run_qor("fmt", "--check", tmp_path)
    assert (status, out) in ((0, ""), (2, ""))
