"""The Pygments lexer covers every byte of a QOR text, marks as Error only
what the language refuses lexically, and agrees with the library on the
strings and courses of the valid examples."""

import json

import pytest

pygments = pytest.importorskip("pygments")

from hypothesis import given, settings  # noqa: E402
from hypothesis import strategies as st  # noqa: E402
from pygments.lexers import find_lexer_class_for_filename, get_lexer_by_name  # noqa: E402
from pygments.token import (  # noqa: E402
    Comment,
    Error,
    Keyword,
    Name,
    Number,
    Operator,
    Punctuation,
    String,
    Whitespace,
)

import vazazade  # noqa: E402
from editor_sources import doc_blocks, example_files, example_texts, externs_for  # noqa: E402
from vazazade.pygments_lexer import QORLexer  # noqa: E402

LEXER = QORLexer()


def tokens(text):
    """The lexer's tokens, each (offset, type, text), on the text as given."""
    return list(LEXER.get_tokens_unprocessed(text))


def assert_covers(text, found):
    offset = 0
    for start, _, value in found:
        assert start == offset and value, (start, offset, value)
        offset += len(value)
    assert offset == len(text)


def visible(text):
    """The tokens without whitespace, touching neighbours of one type joined."""
    joined, touching = [], False
    for _, kind, value in tokens(text):
        if kind is Whitespace:
            touching = False
            continue
        if touching and joined[-1][0] is kind:
            joined[-1] = (kind, joined[-1][1] + value)
        else:
            joined.append((kind, value))
        touching = True
    return joined


def errors(text):
    return [value for _, kind, value in tokens(text) if kind in Error]


def test_pygments_finds_the_lexer_through_the_entry_point():
    assert type(get_lexer_by_name("qor")) is QORLexer
    assert find_lexer_class_for_filename("major.qor") is QORLexer
    assert QORLexer.name == "QOR" and QORLexer.mimetypes


@pytest.mark.parametrize("name, text", example_texts(), ids=[name for name, _ in example_texts()])
def test_examples_are_covered_without_error(name, text):
    found = tokens(text)
    assert_covers(text, found)
    assert errors(text) == []


@pytest.mark.parametrize("page, line, text, valid", doc_blocks(),
                         ids=[f"{page}:{line}" for page, line, _, _ in doc_blocks()])
def test_doc_blocks_are_covered_and_only_the_wrong_ones_have_errors(page, line, text, valid):
    assert_covers(text, tokens(text))
    assert (errors(text) == []) == valid


def test_the_guides_have_qor_blocks():
    pages = {page for page, _, _, _ in doc_blocks()}
    assert {"docs/language.md", "docs/editors.md"} <= pages


def test_get_tokens_keeps_the_text_with_the_options_that_keep_it():
    text = "\n\n// lead\nSELECT 1 FROM TAG(\"W\") : \"w\";  \n\n"
    lexer = QORLexer(stripnl=False, ensurenl=False)
    assert "".join(value for _, value in lexer.get_tokens(text)) == text


S, E = String.Double, String.Escape
CASES = [
    ('SELECT 1-3 FROM TAG("W") : "w" : 2;',
     [(Keyword, "SELECT"), (Number.Integer, "1"), (Operator, "-"), (Number.Integer, "3"),
      (Keyword, "FROM"), (Name.Builtin, "TAG"), (Punctuation, "("), (S, '"W"'),
      (Punctuation, ")"), (Punctuation, ":"), (S, '"w"'), (Punctuation, ":"), (Number.Integer, "2"),
      (Punctuation, ";")]),
    ("SELECT 1 - 3", [(Keyword, "SELECT"), (Number.Integer, "1"), (Error, "-"),
                      (Number.Integer, "3")]),
    ("LIMIT 2 FROM $x", [(Keyword, "LIMIT"), (Number.Integer, "2"), (Keyword, "FROM"),
                         (Name.Variable, "$x")]),
    # The keywords may touch the next token; the language has no word boundary.
    ("SELECT1FROMCLASS(MATH1234)",
     [(Keyword, "SELECT"), (Number.Integer, "1"), (Keyword, "FROM"), (Name.Builtin, "CLASS"),
      (Punctuation, "("), (Name.Class, "MATH"), (Number.Integer, "1234"), (Punctuation, ")")]),
    ("FROMMATH 1234", [(Keyword, "FROM"), (Name.Class, "MATH"), (Number.Integer, "1234")]),
    ("FROM[$a]", [(Keyword, "FROM"), (Punctuation, "["), (Name.Variable, "$a"),
                  (Punctuation, "]")]),
    ("FROMAGE SELECTED", [(Name.Function, "FROMAGE"), (Name.Function, "SELECTED")]),
    ("select 1 from", [(Name.Function, "select"), (Number.Integer, "1"), (Name.Function, "from")]),
    ("extern $a; extern$b;", [(Keyword.Declaration, "extern"), (Name.Variable, "$a"),
                              (Punctuation, ";"), (Keyword.Declaration, "extern"),
                              (Name.Variable, "$b"), (Punctuation, ";")]),
    ("External", [(Name.Function, "External")]),
    # Function names: all upper or all lower case, the longer name first,
    # never the start of a longer identifier.
    ("TAG_DEPT( tag_dept( TAG( RANGE_TAG( range_dist(",
     [(Name.Builtin, "TAG_DEPT"), (Punctuation, "("), (Name.Builtin, "tag_dept"),
      (Punctuation, "("), (Name.Builtin, "TAG"), (Punctuation, "("),
      (Name.Builtin, "RANGE_TAG"), (Punctuation, "("), (Name.Builtin, "range_dist"),
      (Punctuation, "(")]),
    ("Class(MATH 1210)", [(Name.Function, "Class"), (Punctuation, "("), (Name.Class, "MATH"),
                          (Number.Integer, "1210"), (Punctuation, ")")]),
    ('tagx("W") RANGE_TAGS( Tag(', [(Name.Function, "tagx"), (Punctuation, "("), (S, '"W"'),
                                    (Punctuation, ")"), (Name.Function, "RANGE_TAGS"),
                                    (Punctuation, "("), (Name.Function, "Tag"),
                                    (Punctuation, "(")]),
    # Courses: blanks but no tab between code and number, an optional L.
    ("MATH1210L", [(Name.Class, "MATH"), (Number.Integer, "1210L")]),
    ("MATH   1210", [(Name.Class, "MATH"), (Number.Integer, "1210")]),
    ("MATH\t1210", [(Name.Function, "MATH"), (Number.Integer, "1210")]),
    ("M&E 1234, &&&& 1234", [(Name.Class, "M&E"), (Number.Integer, "1234"), (Punctuation, ","),
                             (Name.Class, "&&&&"), (Number.Integer, "1234")]),
    ("TAG 1234", [(Name.Class, "TAG"), (Number.Integer, "1234")]),
    # Codes the language reads as a course and refuses for the department.
    ("MATHS 1234 MA 1234", [(Name.Class, "MATHS"), (Number.Integer, "1234"),
                            (Name.Class, "MA"), (Number.Integer, "1234")]),
    ("Math 1234", [(Name.Function, "Math"), (Number.Integer, "1234")]),
    # Strings: a doubled quote inside, no escapes, no comment, one line.
    ('"a""b"', [(S, '"a'), (E, '""'), (S, 'b"')]),
    ('""', [(S, '""')]),
    ('""""', [(S, '"'), (E, '""'), (S, '"')]),
    ('"a\\"', [(S, '"a\\"')]),
    ('"a // b" // c', [(S, '"a // b"'), (Comment.Single, "// c")]),
    ('"é" // é', [(S, '"é"'), (Comment.Single, "// é")]),
    ('"open\nSELECT', [(Error, '"open'), (Keyword, "SELECT")]),
    ('"""', [(Error, '"""')]),
    ('"a"""', [(S, '"a'), (E, '""'), (S, '"')]),
    ('"a""', [(Error, '"a""')]),
    # Variables.
    ("$a1_b $_", [(Name.Variable, "$a1_b"), (Name.Variable, "$_")]),
    ("$a-b", [(Name.Variable, "$a"), (Error, "-"), (Name.Function, "b")]),
    ("$1x", [(Error, "$"), (Number.Integer, "1"), (Name.Function, "x")]),
    ("$x = 007;", [(Name.Variable, "$x"), (Operator, "="), (Number.Integer, "007"),
                   (Punctuation, ";")]),
    # Comments; no block comments; characters that are no token at all.
    ("// a\r\nSELECT", [(Comment.Single, "// a\r"), (Keyword, "SELECT")]),
    ("/* a */", [(Error, "/*"), (Name.Function, "a"), (Error, "*/")]),
    ("\x0c# é", [(Error, "\x0c#"), (Error, "é")]),
]


@pytest.mark.parametrize("text, expected", CASES, ids=[text for text, _ in CASES])
def test_token_kinds(text, expected):
    assert visible(text) == expected


def test_form_feed_is_not_whitespace():
    assert [kind for _, kind, _ in tokens("\x0c")] == [Error]


def string_texts(text):
    """The values of the string tokens, doubled quotes taken as one."""
    values, current = [], None
    for _, kind, value in tokens(text):
        if kind not in String:
            continue
        if current is None:
            current = ""
        elif kind is String.Escape:
            current += '"'
        elif value == '"':
            values.append(current)
            current = None
        else:
            current += value
    return values


def json_strings(value, found):
    if isinstance(value, dict):
        for key, member in value.items():
            if key not in ("version", "type", "department_id"):
                json_strings(member, found)
    elif isinstance(value, list):
        for member in value:
            json_strings(member, found)
    elif isinstance(value, str):
        found.add(value)
    return found


def json_courses(value, found):
    if isinstance(value, dict):
        if set(value) == {"department_id", "course_number", "lab"}:
            found.add((value["department_id"], value["course_number"], value["lab"]))
        for member in value.values():
            json_courses(member, found)
    elif isinstance(value, list):
        for member in value:
            json_courses(member, found)
    return found


def lexed_courses(text):
    found, department = set(), None
    for _, kind, value in tokens(text):
        if kind is Name.Class:
            department = value
        elif kind is Number.Integer and department is not None:
            found.add((department, int(value.rstrip("L")), value.endswith("L")))
            department = None
        elif kind is not Whitespace:
            department = None
    return found


def valid_examples():
    paths = []
    for path in example_files():
        try:
            vazazade.parse_with_externals(path.read_text(encoding="utf-8"), externs_for(path))
        except ValueError:
            continue
        paths.append(path)
    return paths


@pytest.mark.parametrize("path", valid_examples(), ids=lambda path: path.name)
def test_strings_and_courses_agree_with_the_library(path):
    text = path.read_text(encoding="utf-8")
    externs = externs_for(path)
    document = json.loads(vazazade.parse_with_externals(text, externs).json())
    strings = set(string_texts(text))
    courses = lexed_courses(text)
    for value in externs.values():
        strings.update(string_texts(value))
        courses |= lexed_courses(value)
    assert json_strings(document, set()) <= strings
    assert json_courses(document, set()) <= courses
    assert strings and courses


PIECES = ["SELECT", "LIMIT", "FROM", "extern", " ", "\n", "\t", "1", "2", "1-3", "-", "$x",
          "$", "=", ";", ":", ",", "(", ")", "[", "]", "CLASS", "TAG_DEPT", "tag", "Class",
          "MATH", "1210", "L", '"', '""', '"a"', "//", "/", "*", "é", "\x0c", "\r"]


@settings(max_examples=400, deadline=None)
@given(st.lists(st.sampled_from(PIECES), max_size=24).map("".join))
def test_an_error_token_means_the_library_refuses_the_text(text):
    found = tokens(text)
    assert_covers(text, found)
    if any(kind in Error for _, kind, _ in found):
        with pytest.raises(ValueError):
            vazazade.parse(text)
