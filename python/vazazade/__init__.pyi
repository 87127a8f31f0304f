"""Parse and check QOR, the language in which degree requirements are written
as queries over a course catalog."""

from typing import Dict, Final, NoReturn, final

__all__ = ["parse", "parse_with_externals", "parse_extern_value", "QOR"]

__version__: Final[str]

@final
class QOR:
    """A parsed and checked QOR document.

    Made only by ``parse`` and ``parse_with_externals``; calling ``QOR(...)``
    raises TypeError. ``str()`` of it is the debug text of the document.
    """

    # No value has the type NoReturn, so type checkers refuse every call of QOR,
    # as the module does at run time.
    def __new__(cls, made_only_by_parse: NoReturn) -> QOR: ...

    def version(self) -> str:
        """The version of the document format, the same for every document.

        >>> vazazade.parse("").version()
        '0.1.12'
        """

    def json(self) -> str:
        """The document as compact JSON: ``{"version": ..., "requirements": [...]}``.

        Raises ValueError if the document cannot be written as JSON.

        >>> vazazade.parse("").json()
        '{"version":"0.1.12","requirements":[]}'
        """

    def json_pretty(self) -> str:
        """The same JSON as ``json()``, indented by two spaces, one member a line.

        Raises ValueError if the document cannot be written as JSON.
        """

def parse(qor: str) -> QOR:
    """Parses and checks a QOR document.

    Raises TypeError if ``qor`` is not a str, UnicodeEncodeError if it holds
    a lone surrogate, and ValueError if the document is not valid QOR; the
    ValueError's message is the located report (line and column, the source
    line with the offending part underlined, and what was expected).

    >>> vazazade.parse('SELECT 1 FROM CLASS(MATH 1200) : "Calculus";').json()[:30]
    '{"version":"0.1.12","requireme'
    >>> vazazade.parse("SELECT FROM CLASS(MATH 1200);")
    Traceback (most recent call last):
    ValueError:  --> 1:8 ...
    """

def parse_with_externals(qor: str, externals: Dict[str, str]) -> QOR:
    """Parses and checks a QOR document whose ``extern`` variables take their
    values from ``externals``.

    ``externals`` maps each variable's name, with its ``$``, to the QOR text
    of its value (a selector, a list, a quantity or a string). Every entry is
    parsed, declared in the document or not.

    Raises TypeError if ``qor`` is not a str, or ``externals`` is not a dict
    of str to str; UnicodeEncodeError for a lone surrogate in any text;
    ValueError if a value is not valid ("Error parsing extern value for
    $name: " and its report) or the document is not valid QOR.

    >>> vazazade.parse_with_externals(
    ...     'extern $electives; SELECT 2 FROM $electives : "Electives";',
    ...     {"$electives": '[TAG("Elective"), RANGE(CSCI 3000, CSCI 4999)]'},
    ... )
    <builtins.QOR object at 0x...>
    """

def parse_extern_value(expr: str) -> str:
    """Parses one extern value and returns its debug text.

    Raises TypeError if ``expr`` is not a str, UnicodeEncodeError if it holds
    a lone surrogate, and ValueError with the located report if it is not a
    valid value.

    >>> vazazade.parse_extern_value("1-3")
    'Quantity(Many { from: 1, to: 3 })'
    """
