"""The editor tests: `qor lsp` driven by a real LSP client (pytest-lsp) and by
raw bytes. Each test starts a server, so tools/test_wheel.sh and
tools/test_quick.sh run them on one CPython only, with pytest-lsp installed
from tests/requirements-editors.txt and VAZAZADE_TEST_EDITORS set; without
the variable every test here is skipped."""

import sys
from pathlib import Path

# The helpers of the command-line tests: where qor is, the shared documents.
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "cli"))
