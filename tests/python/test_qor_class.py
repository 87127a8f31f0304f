"""The result class QOR."""

import inspect
import re
import sys
import weakref

import pytest

import vazazade
from project_version import VERSION

QOR = vazazade.QOR


def test_type_names():
    assert type(vazazade.parse("")) is QOR
    assert (QOR.__module__, QOR.__name__, QOR.__qualname__) == ("builtins", "QOR", "QOR")
    assert QOR.__bases__ == (object,)


@pytest.mark.parametrize(
    "call", [lambda: QOR(), lambda: QOR("SELECT"), lambda: QOR(qor=""), lambda: QOR.__new__(QOR)]
)
def test_cannot_be_constructed(call):
    with pytest.raises(TypeError) as raised:
        call()
    assert raised.value.args == ("cannot create 'builtins.QOR' instances",)


def test_cannot_be_subclassed():
    with pytest.raises(TypeError, match="not an acceptable base type"):

        class Derived(QOR):
            pass


@pytest.mark.parametrize(
    "module, qualname, message",
    [
        ("builtins", "Renamed", "cannot create 'builtins.Renamed' instances"),
        ("elsewhere", "QOR", "cannot create 'elsewhere.QOR' instances"),
    ],
)
def test_constructor_message_reads_the_type_names_at_call_time(module, qualname, message):
    saved = QOR.__module__, QOR.__qualname__
    QOR.__module__, QOR.__qualname__ = module, qualname
    try:
        with pytest.raises(TypeError) as raised:
            QOR()
    finally:
        QOR.__module__, QOR.__qualname__ = saved
    assert raised.value.args == (message,)


def test_repr_is_the_default_one_and_str_the_debug_text():
    result = vazazade.parse('SELECT 1 FROM TAG("W") : "x";')
    assert re.fullmatch(r"<builtins\.QOR object at 0x[0-9a-fA-F]+>", repr(result))
    assert str(result) == (
        'ParseResult { parsed_qor_file: QORQueryFile { version: "' + VERSION + '", requirements: '
        "[QORRequirement { query: QORQuery { quantity: Single(1), type: Select, "
        'selector: [Tag("W")] }, description: "x", priority: 1 }] } }'
    )


def test_instances_have_no_dict_or_weak_references():
    result = vazazade.parse("")
    with pytest.raises(AttributeError):
        result.extra = 1
    with pytest.raises(TypeError):
        weakref.ref(result)


@pytest.mark.parametrize("name", ["version", "json", "json_pretty"])
def test_methods_take_no_arguments(name):
    method = getattr(vazazade.parse(""), name)
    assert getattr(QOR, name).__text_signature__ == "($self)"
    assert str(inspect.signature(method)) == "()"
    with pytest.raises(TypeError):
        method(1)


def test_version_is_constant():
    assert {vazazade.parse(t).version() for t in ["", 'SELECT 1 FROM TAG("W") : "x";']} == {
        VERSION
    }


def test_instances_release_the_type_and_the_document():
    type_references = sys.getrefcount(QOR)
    results = [vazazade.parse('SELECT 1 FROM TAG("W") : "x";') for _ in range(100)]
    assert sys.getrefcount(QOR) == type_references + 100
    del results
    assert sys.getrefcount(QOR) == type_references
