"""What the installed package carries besides the module's functions: its
version and the JSON Schemas of its outputs."""

import importlib.metadata
import importlib.resources
import json
import pathlib
import sys
import warnings

import pytest

import vazazade

ROOT = pathlib.Path(__file__).resolve().parents[2]


def test_version_is_the_distribution_version_and_the_document_version():
    assert vazazade.__version__ == importlib.metadata.version("vazazade")
    assert vazazade.__version__ == vazazade.parse("").version()


@pytest.mark.parametrize("name", ["qor-document.schema.json", "qor-audit.schema.json"])
def test_schemas_are_resources_of_the_package(name):
    expected = (ROOT / "schema" / name).read_bytes()
    # The call that works on every Python the package supports; 3.11 and 3.12
    # deprecate it, 3.13 takes that back.
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", DeprecationWarning)
        text = importlib.resources.read_text("vazazade.schemas", name)
    assert text.encode("utf-8") == expected
    if sys.version_info >= (3, 9):
        assert (importlib.resources.files("vazazade") / "schemas" / name).read_bytes() == expected
    assert json.loads(text)["$schema"] == "https://json-schema.org/draft/2020-12/schema"
