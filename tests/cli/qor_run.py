import subprocess
import sys
from pathlib import Path

# The qor installed with the module, in the environment's scripts directory.
QOR = Path(sys.executable).parent / "qor"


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
