"""The module object, its initialization and its exported symbols."""

import importlib.util
import inspect
import shutil
import subprocess
import sys
import types

import pytest

import vazazade
from project_version import VERSION


def test_module_attributes():
    assert vazazade.__doc__ == ""
    assert vazazade.__all__ == ["parse", "parse_with_externals", "parse_extern_value", "QOR"]
    # Submodules (vazazade.audit, once imported) are attributes of a package.
    public = [
        name
        for name in dir(vazazade)
        if not name.startswith("__") and not isinstance(getattr(vazazade, name), types.ModuleType)
    ]
    assert sorted(public) == sorted(vazazade.__all__)
    # Of the dunder names, only __version__ is set by the module itself.
    dunders = [name for name in dir(vazazade) if name.startswith("__")]
    assert sorted(dunders) == ["__all__", "__doc__", "__file__", "__loader__", "__name__",
                               "__package__", "__path__", "__spec__", "__version__"]


@pytest.mark.parametrize(
    "name, signature",
    [
        ("parse", "(qor)"),
        ("parse_with_externals", "(qor, externals)"),
        ("parse_extern_value", "(expr)"),
    ],
)
def test_functions(name, signature):
    function = getattr(vazazade, name)
    assert function.__name__ == name
    assert function.__self__ is vazazade
    assert function.__module__ == "vazazade"
    assert function.__text_signature__ == signature
    assert str(inspect.signature(function)) == signature


def test_second_initialization_raises_import_error():
    second_copy = importlib.util.spec_from_file_location("vazazade", vazazade.__file__)
    with pytest.raises(ImportError, match="can only be initialized once per interpreter process"):
        importlib.util.module_from_spec(second_copy)
    assert vazazade.parse("").version() == VERSION


def test_init_function_is_the_only_exported_symbol():
    nm = shutil.which("nm")
    if nm is None:
        pytest.skip("nm is not installed")
    listing = subprocess.run(
        [nm, "-D", "--defined-only", vazazade.__file__],
        check=True,
        capture_output=True,
        text=True,
    ).stdout
    symbols = [line.split()[-1] for line in listing.splitlines() if line.strip()]
    assert symbols == ["PyInit_vazazade"]


def test_built_for_the_stable_abi():
    assert ".abi3." in vazazade.__file__


def test_fault_class_is_hidden_and_not_an_exception():
    faults = [c for c in BaseException.__subclasses__() if c.__module__ == "vazazade"]
    assert [c.__name__ for c in faults] == ["InternalFault"]
    assert not issubclass(faults[0], Exception)
    assert not any(value is faults[0] for value in vars(vazazade).values())


# Run in a child process whose address space is capped a little above what it
# already uses, so that copying and parsing a large text runs out of memory.
OUT_OF_MEMORY_CHILD = """
import resource, sys
import vazazade

text = 'SELECT 1 FROM [CLASS(MATH 1200), TAG("x")] : "d";\\n' * 300_000
with open("/proc/self/statm") as statm:
    in_use = int(statm.read().split()[0]) * resource.getpagesize()
limit = in_use + int(sys.argv[1]) * 2**20
resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
try:
    vazazade.parse(text).json()
except MemoryError:
    print("MemoryError")
else:
    print("parsed")
"""


@pytest.mark.skipif(not sys.platform.startswith("linux"), reason="needs /proc and RLIMIT_AS")
def test_running_out_of_memory_raises_memory_error():
    outcomes = set()
    for headroom_mib in (8, 24, 48, 96):
        child = subprocess.run(
            [sys.executable, "-c", OUT_OF_MEMORY_CHILD, str(headroom_mib)],
            capture_output=True,
            text=True,
        )
        assert child.returncode == 0, child.stderr
        assert child.stderr == ""
        outcomes.add(child.stdout.strip())
    assert "MemoryError" in outcomes
