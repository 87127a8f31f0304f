"""How the three functions take their arguments, and the TypeErrors they raise."""

import collections
import json
import sys

import pytest

import vazazade

parse = vazazade.parse
parse_with_externals = vazazade.parse_with_externals
parse_extern_value = vazazade.parse_extern_value


class Text(str):
    pass


class Mapping(dict):
    pass


def local_class_instance():
    class Local:
        pass

    return Local()


ARGUMENT_ERRORS = [
    (lambda: parse(), "parse() missing 1 required positional argument: 'qor'"),
    (lambda: parse("a", "b"), "parse() takes 1 positional arguments but 2 were given"),
    (lambda: parse(text=""), "parse() got an unexpected keyword argument 'text'"),
    (lambda: parse(qor="", text=""), "parse() got an unexpected keyword argument 'text'"),
    (lambda: parse("", qor=""), "parse() got multiple values for argument 'qor'"),
    (lambda: parse(None), "argument 'qor': 'NoneType' object cannot be cast as 'str'"),
    (lambda: parse(qor=b"x"), "argument 'qor': 'bytes' object cannot be cast as 'str'"),
    (
        lambda: parse(local_class_instance()),
        "argument 'qor': 'local_class_instance.<locals>.Local' object cannot be cast as 'str'",
    ),
    (
        lambda: parse_with_externals(),
        "parse_with_externals() missing 2 required positional arguments: 'qor' and 'externals'",
    ),
    (
        lambda: parse_with_externals(""),
        "parse_with_externals() missing 1 required positional argument: 'externals'",
    ),
    (
        lambda: parse_with_externals(externals={}),
        "parse_with_externals() missing 1 required positional argument: 'qor'",
    ),
    (
        lambda: parse_with_externals("", {}, {}),
        "parse_with_externals() takes 2 positional arguments but 3 were given",
    ),
    (
        lambda: parse_with_externals("", {}, externals={}),
        "parse_with_externals() got multiple values for argument 'externals'",
    ),
    (
        lambda: parse_with_externals("", []),
        "argument 'externals': 'list' object cannot be cast as 'dict'",
    ),
    (
        lambda: parse_with_externals(None, []),
        "argument 'qor': 'NoneType' object cannot be cast as 'str'",
    ),
    (
        # The key of an entry is converted before its value.
        lambda: parse_with_externals("", {1: None}),
        "argument 'externals': 'int' object cannot be cast as 'str'",
    ),
    (
        lambda: parse_with_externals("", {"$a": 2}),
        "argument 'externals': 'int' object cannot be cast as 'str'",
    ),
    (
        # A value of the wrong type is found before any value text is parsed.
        lambda: parse_with_externals("", {"$a": ";", "$b": None}),
        "argument 'externals': 'NoneType' object cannot be cast as 'str'",
    ),
    (lambda: parse_extern_value(), "parse_extern_value() missing 1 required positional argument: 'expr'"),
    (lambda: parse_extern_value("1", "2", "3"), "parse_extern_value() takes 1 positional arguments but 3 were given"),
    (lambda: parse_extern_value(qor="1"), "parse_extern_value() got an unexpected keyword argument 'qor'"),
    (lambda: parse_extern_value(expr=1), "argument 'expr': 'int' object cannot be cast as 'str'"),
]


@pytest.mark.parametrize("call, message", ARGUMENT_ERRORS)
def test_argument_errors(call, message):
    with pytest.raises(TypeError) as raised:
        call()
    assert raised.type is TypeError
    assert raised.value.args == (message,)


@pytest.mark.parametrize(
    "call",
    [
        lambda: parse("SELECT 1 FROM TAG(\"\ud800\") : \"x\";"),
        lambda: parse_with_externals("", {"$a": "\udfff"}),
        lambda: parse_with_externals("", {"\ud800": 1}),
        lambda: parse_with_externals("\ud800", []),
        lambda: parse_extern_value("\ud800"),
    ],
)
def test_lone_surrogates_raise_the_encoder_error(call):
    with pytest.raises(UnicodeEncodeError) as raised:
        call()
    assert raised.value.reason == "surrogates not allowed"


@pytest.mark.parametrize(
    "text",
    [
        "plain ascii, longer than a word",
        "\u00e9",
        "caf\u00e9 cr\u00e8me br\u00fbl\u00e9e \u00ff\u0080 and more",
        "\u00e9 then \u20ac later",
        "\U0001f600 first, \u00e9 after",
        "\x01\x7f\u00a0" * 5,
    ],
)
def test_texts_of_every_width_arrive_as_they_were(text):
    quoted = text.replace('"', '""')
    document = parse_with_externals(
        'extern $t; SELECT 1 FROM $t : "%s";' % quoted, {"$t": 'TAG("%s")' % quoted}
    )
    requirement = json.loads(document.json())["requirements"][0]
    assert requirement["description"] == text
    assert requirement["query"]["selector"] == [{"Tag": text}]


def test_str_and_dict_subclasses_are_accepted():
    document = Text('extern $a; SELECT 1 FROM $a : "x";')
    for externals in (Mapping({Text("$a"): Text("TAG(\"W\")")}), collections.OrderedDict({"$a": 'TAG("W")'})):
        assert parse_with_externals(document, externals).json() == parse_with_externals(
            'extern $a; SELECT 1 FROM $a : "x";', {"$a": 'TAG("W")'}
        ).json()
    assert parse_extern_value(expr=Text("3")) == "Quantity(Single(3))"


def test_subclass_contents_are_read_without_calling_their_methods():
    class LoudText(str):
        def __str__(self):
            raise AssertionError("__str__ called")

        def encode(self, *args, **kwargs):
            raise AssertionError("encode called")

    class LoudMapping(dict):
        def __iter__(self):
            raise AssertionError("__iter__ called")

        def __len__(self):
            raise AssertionError("__len__ called")

        def __getitem__(self, key):
            raise AssertionError("__getitem__ called")

        def items(self):
            raise AssertionError("items called")

        def keys(self):
            raise AssertionError("keys called")

    document = LoudText('extern $a; SELECT 1 FROM $a : "x";')
    result = parse_with_externals(document, LoudMapping({LoudText("$a"): LoudText('TAG("W")')}))
    assert '"selector":[{"Tag":"W"}]' in result.json()


def test_objects_with_str_conversion_are_not_accepted():
    class Convertible:
        def __str__(self):
            return ""

    with pytest.raises(TypeError):
        parse(Convertible())


def test_arguments_are_not_kept_or_leaked():
    text = "".join(["SELECT 1 FROM TAG(", '"W"', ') : "x";'])
    bad_text = "".join(["SELECT", " FROM"])
    key = "".join(["$", "a"])
    value = "".join(["1", "2"])
    externals = {key: value}
    objects = [text, bad_text, key, value, externals]
    before = [sys.getrefcount(o) for o in objects]
    for _ in range(50):
        parse(text)
        parse(qor=text)
        parse_with_externals(text, externals)
        parse_extern_value(value)
        with pytest.raises(ValueError):
            parse(bad_text)
        with pytest.raises(ValueError):
            parse_with_externals(bad_text, externals)
        with pytest.raises(TypeError):
            parse(text, text)
        with pytest.raises(TypeError):
            parse_with_externals(text, {key: 1})
        with pytest.raises(ValueError):
            parse_with_externals(text, {key: bad_text})
        with pytest.raises(UnicodeEncodeError):
            parse_with_externals(text, {key: "\ud800"})
        with pytest.raises(UnicodeEncodeError):
            parse_with_externals(text, {"\udc00": value})
        with pytest.raises(TypeError):
            vazazade.QOR(text)
    assert [sys.getrefcount(o) for o in objects] == before
