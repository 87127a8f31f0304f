import subprocess
import sys
from pathlib import Path

import pytest

# The qor installed with the module, in the environment's scripts directory.
QOR = Path(sys.executable).parent / "qor"


def run_qor(*arguments, stdin=b"", cwd=None):
    """Runs the installed qor; stdout and stderr as text."""
    completed = subprocess.run(
        [str(QOR), *map(str, arguments)],
        input=stdin,
        capture_output=True,
        cwd=cwd,
        timeout=120,
        check=False,
    )
    return completed.returncode, completed.stdout.decode(), completed.stderr.decode()


@pytest.fixture
def write_files(tmp_path):
    """Writes {name: text or bytes} into a temporary directory; returns the paths."""

    def write(files):
        paths = []
        for name, content in files.items():
            path = tmp_path / name
            if isinstance(content, str):
                content = content.encode()
            path.write_bytes(content)
            paths.append(path)
        return paths

    return write
