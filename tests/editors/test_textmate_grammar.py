"""The TextMate grammar, run by a TextMate engine on Oniguruma: every line of
a QOR text tokenised, the expected scopes, invalid scopes only where the
language refuses the text lexically, and the same reading as the Pygments
lexer."""

import json
import logging

import pytest

textmate_grammar = pytest.importorskip("textmate_grammar.parsers.base")

from hypothesis import HealthCheck, assume, given, settings  # noqa: E402
from hypothesis import strategies as st  # noqa: E402

from editor_sources import ROOT, doc_blocks, example_texts  # noqa: E402

GRAMMAR_PATH = ROOT / "editors" / "textmate" / "qor.tmLanguage.json"

# The engine logs every stretch of text that no pattern of a rule matched.
logging.getLogger("textmate_grammar").setLevel(logging.ERROR)


@pytest.fixture(scope="module")
def grammar():
    return textmate_grammar.LanguageParser(json.loads(GRAMMAR_PATH.read_text(encoding="utf-8")))


def scoped(grammar, text):
    """(line, column, text, innermost scope) of every token; the engine merges
    neighbours of one scope."""
    # The engine fails on a last line that ends in blanks without a line feed.
    element = grammar.parse_string(text if text.endswith("\n") else text + "\n")
    return [(line, column, value, scopes[-1])
            for (line, column), value, scopes in element.flatten()]


def assert_every_line_tokenised(text, found):
    lines = text.split("\n")
    joined = [""] * len(lines)
    for line, column, value, _ in found:
        assert column == len(joined[line]), (line, column, value)
        joined[line] += value
    assert joined == lines


def invalid(found):
    return [value for _, _, value, scope in found if scope.startswith("invalid.")]


def test_grammar_names_the_language():
    grammar = json.loads(GRAMMAR_PATH.read_text(encoding="utf-8"))
    assert grammar["scopeName"] == "source.qor" and grammar["fileTypes"] == ["qor"]


@pytest.mark.parametrize("name, text", example_texts(), ids=[name for name, _ in example_texts()])
def test_examples_are_tokenised_without_invalid_scopes(grammar, name, text):
    found = scoped(grammar, text)
    assert_every_line_tokenised(text, found)
    assert invalid(found) == []


@pytest.mark.parametrize("page, line, text, valid", doc_blocks(),
                         ids=[f"{page}:{line}" for page, line, _, _ in doc_blocks()])
def test_doc_blocks_are_tokenised_and_only_the_wrong_ones_are_invalid(grammar, page, line, text,
                                                                      valid):
    found = scoped(grammar, text)
    assert_every_line_tokenised(text, found)
    assert (invalid(found) == []) == valid


KEYWORD, FUNCTION, NAME = "keyword.control.qor", "support.function.qor", "entity.name.function.qor"
NUMBER, DEPARTMENT, COURSE = "constant.numeric.qor", "entity.name.type.department.qor", \
    "constant.numeric.course.qor"
STRING, OPEN, CLOSE = "string.quoted.double.qor", "punctuation.definition.string.begin.qor", \
    "punctuation.definition.string.end.qor"
ESCAPE, VARIABLE = "constant.character.escape.qor", "variable.other.qor"
CASES = [
    ('SELECT 1-3 FROM TAG("W") : $d : 2;',
     [("SELECT", KEYWORD), ("1", NUMBER), ("-", "keyword.operator.range.qor"), ("3", NUMBER),
      ("FROM", KEYWORD), ("TAG", FUNCTION), ("(", "punctuation.section.parens.begin.qor"),
      ('"', OPEN), ("W", STRING), ('"', CLOSE), (")", "punctuation.section.parens.end.qor"),
      (":", "punctuation.separator.colon.qor"), ("$d", VARIABLE),
      (":", "punctuation.separator.colon.qor"), ("2", NUMBER),
      (";", "punctuation.terminator.qor")]),
    ("SELECT 1 - 3", [("SELECT", KEYWORD), ("1", NUMBER), ("-", "invalid.illegal.character.qor"),
                      ("3", NUMBER)]),
    ("SELECT1FROMCLASS(MATH1234)",
     [("SELECT", KEYWORD), ("1", NUMBER), ("FROM", KEYWORD), ("CLASS", FUNCTION),
      ("(", "punctuation.section.parens.begin.qor"), ("MATH", DEPARTMENT), ("1234", COURSE),
      (")", "punctuation.section.parens.end.qor")]),
    ("FROMAGE select Class tagx TAG_DEPT tag_dept RANGE_TAGS",
     [("FROMAGE", NAME), ("select", NAME), ("Class", NAME), ("tagx", NAME),
      ("TAG_DEPT", FUNCTION), ("tag_dept", FUNCTION), ("RANGE_TAGS", NAME)]),
    ("extern$a; $x = [CHEM 1210L, M&E 1234];",
     [("extern", "storage.modifier.extern.qor"), ("$a", VARIABLE), (";", "punctuation.terminator.qor"),
      ("$x", VARIABLE), ("=", "keyword.operator.assignment.qor"),
      ("[", "punctuation.section.brackets.begin.qor"), ("CHEM", DEPARTMENT), ("1210L", COURSE),
      (",", "punctuation.separator.comma.qor"), ("M&E", DEPARTMENT), ("1234", COURSE),
      ("]", "punctuation.section.brackets.end.qor"), (";", "punctuation.terminator.qor")]),
    ("MATH\t1210", [("MATH", NAME), ("1210", NUMBER)]),
    ('"a""b" ""', [('"', OPEN), ("a", STRING), ('""', ESCAPE), ("b", STRING), ('"', CLOSE),
                   ('"', OPEN), ('"', CLOSE)]),
    ('"a // b" // c', [('"', OPEN), ("a // b", STRING), ('"', CLOSE),
                       ("//", "punctuation.definition.comment.qor"),
                       (" c", "comment.line.double-slash.qor")]),
    ('"open\nSELECT', [('"open', "invalid.illegal.unterminated-string.qor"),
                       ("SELECT", KEYWORD)]),
    ('"""', [('"""', "invalid.illegal.unterminated-string.qor")]),
    ("$a-b $1", [("$a", VARIABLE), ("-", "invalid.illegal.character.qor"), ("b", NAME),
                 ("$", "invalid.illegal.character.qor"), ("1", NUMBER)]),
    ("/* é */", [("/*", "invalid.illegal.character.qor"), ("é", "invalid.illegal.character.qor"),
                 ("*/", "invalid.illegal.character.qor")]),
]


@pytest.mark.parametrize("text, expected", CASES, ids=[text for text, _ in CASES])
def test_scopes(grammar, text, expected):
    found = scoped(grammar, text)
    assert [(value, scope) for _, _, value, scope in found if value.strip(" \t")] == expected


# The kind of each character in either highlighter's reading.
def textmate_kind(scope):
    for prefix, kind in [("invalid.", "invalid"), ("constant.character.escape", "escape"),
                         ("string.", "string"), ("punctuation.definition.string", "string"),
                         ("comment.", "comment"), ("punctuation.definition.comment", "comment"),
                         ("keyword.control", "keyword"), ("storage.modifier", "extern"),
                         ("support.function", "function"), ("entity.name.function", "name"),
                         ("variable.", "variable"), ("constant.numeric", "number"),
                         ("entity.name.type", "department"), ("keyword.operator", "operator"),
                         ("punctuation.", "punctuation")]:
        if scope.startswith(prefix):
            return kind
    return "space"


def pygments_kinds(text):
    pygments_lexer = pytest.importorskip("vazazade.pygments_lexer")
    from pygments.token import (Comment, Error, Keyword, Name, Number, Operator, Punctuation,
                                String)
    kinds = [(Error, "invalid"), (String.Escape, "escape"), (String, "string"),
             (Comment, "comment"), (Keyword.Declaration, "extern"), (Keyword, "keyword"),
             (Name.Builtin, "function"), (Name.Function, "name"), (Name.Variable, "variable"),
             (Number, "number"), (Name.Class, "department"), (Operator, "operator"),
             (Punctuation, "punctuation")]
    found = []
    for _, token, value in pygments_lexer.QORLexer().get_tokens_unprocessed(text):
        kind = next((name for parent, name in kinds if token in parent), "space")
        found.extend([kind] * len(value))
    return found


def textmate_kinds(grammar, text):
    found = []
    lines = text.split("\n")
    by_line = [[] for _ in lines]
    for line, _, value, scope in scoped(grammar, text):
        by_line[line].extend([textmate_kind(scope)] * len(value))
    for line, kinds in enumerate(by_line):
        found.extend(kinds)
        if line < len(lines) - 1:
            found.append("space")
    return found


@pytest.mark.parametrize("name, text", example_texts() + [
    (f"{page}:{line}", text) for page, line, text, _ in doc_blocks()])
def test_pygments_lexer_reads_the_docs_as_the_grammar_does(grammar, name, text):
    assert textmate_kinds(grammar, text) == pygments_kinds(text)


PIECES = ["SELECT", "LIMIT", "FROM", "extern", " ", "\n", "\t", "1", "1-3", "-", "$x", "$",
          "=", ";", ":", ",", "(", "[", "]", "CLASS", "TAG_DEPT", "tag", "Class", "MATH", "M",
          "1210", "L", '"', '""', '"a"', "//", "/", "é"]


@settings(max_examples=200, deadline=None, suppress_health_check=[HealthCheck.function_scoped_fixture])
@given(st.lists(st.sampled_from(PIECES), max_size=16).map("".join))
def test_pygments_lexer_reads_any_text_as_the_grammar_does(grammar, text):
    assume(text.strip())  # the engine fails on a text without a token
    assert textmate_kinds(grammar, text) == pygments_kinds(text)
