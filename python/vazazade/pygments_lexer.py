"""Pygments lexer for QOR requirement files.

Pygments finds it through the ``pygments.lexers`` entry point ``qor``, so
```qor code fences in Sphinx, MkDocs or any other Pygments user are
highlighted once vazazade and pygments are installed. Importing
``vazazade`` does not load this module, and pygments is not a dependency of
the package.
"""

# Pygments has no type information of its own.
from pygments.lexer import RegexLexer, bygroups  # type: ignore
from pygments.token import (  # type: ignore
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

__all__ = ["QORLexer"]

_FUNCTION_NAMES = (
    "CLASS", "PLACEMENT", "TAG_DEPT", "TAG", "DIST_DEPT", "DIST",
    "RANGE_DIST", "RANGE_TAG", "RANGE",
)  # fmt: skip
# Longer names before their prefixes (TAG_DEPT before TAG), each all upper or
# all lower case, and never the start of a longer identifier.
_FUNCTION = (
    "(?:" + "|".join(_FUNCTION_NAMES + tuple(name.lower() for name in _FUNCTION_NAMES)) + ")"
    "(?![A-Za-z0-9_])"
)
# A course: the department code, blanks (not tabs), four digits and an
# optional laboratory mark. The second form has the shapes of a code that is
# too long or too short, which the language reads as a course and then
# refuses for its department.
_COURSE = r"([A-Z&]{3,4}|[A-Za-z]{5,}|[A-Za-z]{1,2})( *)([0-9]{4}L?)"
# A query's keyword may touch the next token: SELECT1, FROMCLASS(...),
# FROM[...], FROMMATH 1234.
_SELECTOR_START = r"(?:[^A-Za-z0-9_]|$|(?:SELECT|LIMIT)(?![A-Za-z_])|" + _FUNCTION + "|" + _COURSE + ")"
# A string is closed by the first quote that is not doubled; the closing
# quote is never followed by another one.
_CLOSED_STRING = r'"(?=(?:""|[^"\r\n])*"(?!"))'


class QORLexer(RegexLexer):
    """QOR, the language of degree requirements read by vazazade."""

    name = "QOR"
    aliases = ["qor"]
    filenames = ["*.qor"]
    mimetypes = ["text/x-qor"]

    tokens = {
        "root": [
            (r"[ \t\r\n]+", Whitespace),
            (r"//[^\n]*", Comment.Single),
            (_CLOSED_STRING, String.Double, "string"),
            (r'"[^\r\n]*', Error),
            (r"(?:SELECT|LIMIT)(?![A-Za-z_])", Keyword),
            (r"FROM(?=" + _SELECTOR_START + ")", Keyword),
            (r"extern(?![A-Za-z0-9_])", Keyword.Declaration),
            (_COURSE, bygroups(Name.Class, Whitespace, Number.Integer)),
            (_FUNCTION, Name.Builtin),
            (r"([0-9]+)(-)([0-9]+)", bygroups(Number.Integer, Operator, Number.Integer)),
            (r"[0-9]+", Number.Integer),
            (r"\$[A-Za-z_][A-Za-z0-9_]*", Name.Variable),
            (r"[A-Za-z_][A-Za-z0-9_]*", Name.Function),
            (r"=", Operator),
            (r"[;:,()\[\]]", Punctuation),
            (r".", Error),
        ],
        "string": [
            (r'""', String.Escape),
            (r'[^"\r\n]+', String.Double),
            (r'"', String.Double, "#pop"),
        ],
    }
