"""``python -m vazazade ARGS...`` runs the qor command line with ARGS."""

import os
import pathlib
import shutil
import subprocess
import sys
import sysconfig


def qor_program():
    """The qor installed with this package: in the scripts directory of the
    installation scheme whose library directory holds the package, else the
    first on PATH."""
    package_root = pathlib.Path(__file__).resolve().parent.parent
    name = "qor.exe" if os.name == "nt" else "qor"
    for scheme in sysconfig.get_scheme_names():
        try:
            paths = sysconfig.get_paths(scheme)
        except KeyError:
            continue
        libraries = {pathlib.Path(paths[key]).resolve() for key in ("purelib", "platlib") if key in paths}
        if package_root in libraries and "scripts" in paths:
            program = pathlib.Path(paths["scripts"]) / name
            if program.is_file():
                return str(program)
    return shutil.which("qor")


def main(arguments=None):
    """Runs qor with ``arguments`` (by default this program's own) and returns
    its exit status; on POSIX qor takes this process's place."""
    arguments = sys.argv[1:] if arguments is None else arguments
    program = qor_program()
    if program is None:
        sys.stderr.write("error: the qor program is not installed with vazazade\n")
        return 2
    if os.name == "nt":
        return subprocess.call([program, *arguments])
    os.execv(program, [program, *arguments])


if __name__ == "__main__":
    sys.exit(main())
