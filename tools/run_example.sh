#!/usr/bin/env bash
# Installs the package into build/venv-example and prints the compact JSON of
# examples/requirements.qor.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/python_versions.sh

python=$(find_python 3.13 2>/dev/null || find_python 3.8 2>/dev/null || command -v python3)
venv=build/venv-example
if [ ! -x "$venv/bin/python" ]; then
  "$python" -m venv "$venv"
fi
"$venv/bin/python" -m pip install -q . >&2
"$venv/bin/python" -c '
import sys
import vazazade

with open(sys.argv[1], encoding="utf-8") as source:
    print(vazazade.parse(source.read()).json())
' examples/requirements.qor
