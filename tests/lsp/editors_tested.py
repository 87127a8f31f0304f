import os

import pytest

SKIP_REASON = "set VAZAZADE_TEST_EDITORS=1 with tests/requirements-editors.txt installed"


def skip_unless_editors_tested():
    """Skips the calling test module unless the editor tests were asked for."""
    if not os.environ.get("VAZAZADE_TEST_EDITORS"):
        pytest.skip(SKIP_REASON, allow_module_level=True)
