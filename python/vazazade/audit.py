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
import typing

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


def _as_json_object(value: object) -> typing.Dict[typing.Any, typing.Any]:
    # json.dumps calls this for what it cannot encode itself.
    if isinstance(value, collections.abc.Mapping):
        return dict(value)
    raise TypeError("Object of type {} is not JSON serializable".format(type(value).__name__))


def _json_text(value: object, parameter: str) -> str:
    if isinstance(value, str):
        return value
    if isinstance(value, collections.abc.Mapping):
        return json.dumps(value, ensure_ascii=False, default=_as_json_object)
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
    ``parse`` raises) or the record or catalog cannot be read (the message
    names the entry).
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
