#!/usr/bin/env bash
# Installs the package into build/venv-example and checks the example
# requirement files with `qor check`: the valid ones (the general-education
# plan with its extern values) must pass, and the file with a typical mistake
# must be reported as invalid.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/python_versions.sh

# The build needs a C++23 compiler; pip brings CMake, Ninja and the rest.
if ! command -v g++ >/dev/null; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq g++
fi

python=$(find_python 3.13 2>/dev/null || find_python 3.8 2>/dev/null || command -v python3)
venv=build/venv-example
if [ ! -x "$venv/bin/python" ]; then
  "$python" -m venv "$venv"
fi
"$venv/bin/python" -m pip install -q . >&2
qor="$venv/bin/qor"

"$qor" check --verbose --externs examples/general-education.externs.json \
  examples/requirements.qor examples/biology-bs.qor examples/history-ba.qor \
  examples/general-education.qor

status=0
"$qor" check examples/typical-mistake.qor || status=$?
if [ "$status" -ne 1 ]; then
  echo "error: qor check examples/typical-mistake.qor exited with $status, expected 1" >&2
  exit 1
fi
