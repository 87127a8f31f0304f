"""The degree audit: which requirements of a QOR document a student's record
meets, which courses count where, and what is still missing.

>>> import vazazade.audit
>>> result = vazazade.audit.audit(
...     'SELECT 1 FROM CLASS(MATH 1210) : "Calculus";',
...     {"courses": [{"course": "MATH 1210"}]},
... )
>>> result.satisfied, result.optimal
(True, True)

The audit is exact: it finds an assignment of courses to requirements of the
greatest value and proves that none is better (docs/audit.md).
"""

import collections.abc
import json
import json.encoder
import re
import typing
import unicodedata

from vazazade import QOR
from vazazade import _audit

__all__ = ["audit", "AuditResult"]

# A record or catalog: a mapping that encodes as JSON, or its JSON text.
JsonInput = typing.Union[typing.Mapping[str, typing.Any], str]


class AuditResult:
    """The outcome of one audit.

    Made only by ``audit``. ``str()`` of it is the report a student reads,
    without colour; ``json()`` and ``json_pretty()`` are the result as JSON.
    """

    __slots__ = ("_json", "_json_pretty", "_report", "_satisfied", "_optimal")

    def __init__(self, json: str, json_pretty: str, report: str, satisfied: bool, optimal: bool) -> None:
        self._json = json
        self._json_pretty = json_pretty
        self._report = report
        self._satisfied = satisfied
        self._optimal = optimal

    @property
    def satisfied(self) -> bool:
        """Whether every top-level SELECT requirement is satisfied (in progress included)."""
        return self._satisfied

    @property
    def optimal(self) -> bool:
        """Whether the audit proved that no assignment is better; False only when
        the search budget ran out first."""
        return self._optimal

    def json(self) -> str:
        """The result as compact JSON (schema/qor-audit.schema.json)."""
        return self._json

    def json_pretty(self) -> str:
        """The same JSON as ``json()``, indented by two spaces."""
        return self._json_pretty

    def __str__(self) -> str:
        return self._report

    def __repr__(self) -> str:
        return "<vazazade.audit.AuditResult satisfied={} optimal={}>".format(self._satisfied, self._optimal)


# A message echoes at most this many characters of a text, as the core's do.
_ECHOED_CHARACTERS = 64
# A path in a message names at most this many levels.
_NAMED_LEVELS = 16
_LONE_SURROGATE = re.compile("[\ud800-\udfff]")
_PLAIN_MEMBER_NAME = re.compile("[a-z_][a-z0-9_]*\\Z")
_SHORT_ESCAPES = {'"': '\\"', "\\": "\\\\", "\b": "\\b", "\f": "\\f", "\n": "\\n", "\r": "\\r", "\t": "\\t"}


def _echoed(text: str) -> str:
    """``text`` as a JSON string for a message: cut, and what does not print escaped."""
    shown = []
    for character in text[:_ECHOED_CHARACTERS]:
        if character in _SHORT_ESCAPES:
            shown.append(_SHORT_ESCAPES[character])
        elif character.isprintable() and unicodedata.category(character) not in ("Mn", "Me"):
            shown.append(character)
        else:
            code = ord(character)
            if code > 0xFFFF:
                code -= 0x10000
                shown.append("\\u{:04x}\\u{:04x}".format(0xD800 + (code >> 10), 0xDC00 + (code & 0x3FF)))
            else:
                shown.append("\\u{:04x}".format(code))
    return '"' + "".join(shown) + ("\u2026" if len(text) > _ECHOED_CHARACTERS else "") + '"'


def _path(parameter: str, levels: typing.List[typing.Union[str, int]]) -> str:
    """Where a value is, as the core names it: ``courses[0].major_tags["ECON"][1]``."""
    named = []
    for depth, level in enumerate(levels[:_NAMED_LEVELS]):
        if isinstance(level, int):
            named.append("[{}]".format(level))
        elif depth == 0 and parameter == "catalog":
            named.append(_echoed(level))
        elif _PLAIN_MEMBER_NAME.match(level):
            named.append(level if depth == 0 else "." + level)
        else:
            named.append("[" + _echoed(level) + "]")
    if len(levels) > _NAMED_LEVELS:
        named.append("\u2026")
    return parameter + (": " + "".join(named) if named else "")


def _refuse_lone_surrogate(text: str, parameter: str, levels: typing.List[typing.Union[str, int]], what: str) -> None:
    found = _LONE_SURROGATE.search(text)
    if found is not None:
        raise ValueError(
            "{}: {}{} holds a lone surrogate (U+{:04X}), which is not text".format(
                _path(parameter, levels), what, _echoed(text), ord(found.group())
            )
        )


def _number_text(value: typing.Union[int, float]) -> str:
    # The reader never uses a number's value: one that JSON cannot write, or
    # that Python will not print, is written as one too large for a double,
    # which it reads as a number all the same.
    try:
        text = int.__repr__(value) if isinstance(value, int) else float.__repr__(value)
    except ValueError:
        text = "inf"
    if text in ("inf", "nan"):
        return "1e999"
    if text == "-inf":
        return "-1e999"
    return text


def _key_text(key: object) -> str:
    # As json.dumps turns a key into a string.
    if isinstance(key, str):
        return key
    if key is True:
        return "true"
    if key is False:
        return "false"
    if key is None:
        return "null"
    if isinstance(key, (int, float)):
        return int.__repr__(key) if isinstance(key, int) else float.__repr__(key)
    raise TypeError("keys must be str, int, float, bool or None, not {}".format(type(key).__name__))


def _scalar_text(value: object, parameter: str, levels: typing.List[typing.Union[str, int]]) -> str:
    if isinstance(value, str):
        _refuse_lone_surrogate(value, parameter, levels, "")
        return json.encoder.encode_basestring(value)
    if value is None:
        return "null"
    if value is True:
        return "true"
    if value is False:
        return "false"
    if isinstance(value, (int, float)):
        return _number_text(value)
    raise TypeError("Object of type {} is not JSON serializable".format(type(value).__name__))


def _encoded(top: typing.Mapping[typing.Any, typing.Any], parameter: str) -> str:
    """The JSON text of ``top``, as json.dumps writes it, by a loop rather than
    by recursion, so that no depth of nesting raises RecursionError; a string
    that UTF-8 cannot encode is refused, naming where it is."""
    pieces: typing.List[str] = []
    # One frame per open container: its remaining items, whether it is an
    # object, and the key or index of the item being written (the path).
    frames: typing.List[typing.List[typing.Any]] = []
    levels: typing.List[typing.Union[str, int]] = []
    open_containers: typing.Set[int] = set()

    def open_container(value: object) -> bool:
        if isinstance(value, collections.abc.Mapping):
            mapping = value if isinstance(value, dict) else dict(value)
            items: typing.Iterator[typing.Any] = iter(mapping.items())
            is_object = True
            pieces.append("{")
        elif isinstance(value, (list, tuple)):
            items = enumerate(value)
            is_object = False
            pieces.append("[")
        else:
            return False
        if id(value) in open_containers:
            raise ValueError("{}: the value holds itself".format(_path(parameter, levels)))
        open_containers.add(id(value))
        frames.append([items, is_object, value, False])
        return True

    open_container(top)
    while frames:
        frame = frames[-1]
        items, is_object, container, written = frame
        item = next(items, None)
        if item is None:
            frames.pop()
            open_containers.discard(id(container))
            pieces.append("}" if is_object else "]")
            if levels:
                levels.pop()
            continue
        if written:
            pieces.append(", ")
        frame[3] = True
        key, value = item
        if is_object:
            name = _key_text(key)
            _refuse_lone_surrogate(name, parameter, levels, "the member ")
            pieces.append(json.encoder.encode_basestring(name) + ": ")
            levels.append(name)
        else:
            levels.append(key)
        if open_container(value):
            continue
        pieces.append(_scalar_text(value, parameter, levels))
        levels.pop()
    return "".join(pieces)


def _refuse_lone_surrogate_in_text(text: str, parameter: str) -> None:
    found = _LONE_SURROGATE.search(text)
    if found is not None:
        start = found.start()
        line = text.count("\n", 0, start) + 1
        column = start - (text.rfind("\n", 0, start) + 1) + 1
        raise ValueError(
            "{}: not text: a lone surrogate (U+{:04X}) at line {}, column {}".format(
                parameter, ord(found.group()), line, column
            )
        )


def _json_text(value: object, parameter: str) -> str:
    if isinstance(value, str):
        _refuse_lone_surrogate_in_text(value, parameter)
        return value
    if isinstance(value, collections.abc.Mapping):
        return _encoded(value, parameter)
    raise TypeError(
        "argument '{}': '{}' object is neither a mapping nor a str".format(parameter, type(value).__qualname__)
    )


def audit(
    document: typing.Union[QOR, str],
    record: JsonInput,
    *,
    catalog: typing.Optional[JsonInput] = None,
    externals: typing.Optional[typing.Dict[str, str]] = None,
    share: bool = False,
) -> AuditResult:
    """Audits ``record`` against ``document``.

    ``document`` is a parsed ``QOR`` or the text of one, which is parsed as
    ``parse`` does (as ``parse_with_externals`` with ``externals``). ``record``
    is ``{"courses": [...], "placements": [...]}`` and ``catalog`` maps course
    texts to their attributes, each a mapping or its JSON text. With
    ``share`` a course may count toward several top-level requirements.

    Raises TypeError for an argument of the wrong type and for ``externals``
    given with a ``QOR``; ValueError if the text is not valid QOR (the report
    ``parse`` raises) or the record or catalog cannot be read, holds a lone
    surrogate or holds itself (the message names the entry). A mapping may
    nest to any depth. The audit itself runs without the GIL: other Python
    threads go on meanwhile.
    """
    if isinstance(document, QOR):
        if externals is not None:
            raise TypeError("externals cannot be given with a parsed document: they belong to its text")
        document_text = document.json()
        document_is_json = True
    elif isinstance(document, str):
        document_text = document
        document_is_json = False
    else:
        raise TypeError(
            "argument 'document': '{}' object is neither a QOR nor a str".format(type(document).__qualname__)
        )
    record_text = _json_text(record, "record")
    catalog_text = None if catalog is None else _json_text(catalog, "catalog")
    if not isinstance(share, bool):
        raise TypeError("argument 'share': '{}' object cannot be cast as 'bool'".format(type(share).__qualname__))
    outputs = _audit.audit(document_text, document_is_json, externals, record_text, catalog_text, share)
    return AuditResult(*outputs)


if __name__ == "__main__":
    # ``python -m vazazade.audit ARGS...`` is ``qor audit ARGS...``. Modules
    # only are imported here: a name would look like part of the module's API.
    import sys

    import vazazade.__main__

    sys.exit(vazazade.__main__.main(["audit", *sys.argv[1:]]))
