import subprocess
import sys
from pathlib import Path

# The qor installed with the module, in the environment's scripts directory.
QOR = Path(sys.executable).parent / "qor"


def without_prefix(text, prefix):
    """str.removeprefix, which Python 3.8 lacks."""
    return text[len(prefix):] if text.startswith(prefix) else text


def without_suffix(text, suffix):
    """str.removesuffix, which Python 3.8 lacks."""
    return text[: len(text) - len(suffix)] if suffix and text.endswith(suffix) else text


def run_qor(*arguments, stdin=b""):
    """Runs the installed qor; stdout and stderr as text."""
    completed = subprocess.run(
        [str(QOR), *map(str, arguments)],
        input=stdin,
        capture_output=True,
        timeout=120,
        check=False,
    )
    return completed.returncode, completed.stdout.decode(), completed.stderr.decode()
