#!/usr/bin/env bash
# Installs the package into the active virtual environment ($VIRTUAL_ENV), or
# else into build/venv-example, showing the build's progress, and checks the
# example requirement files with `qor check`: the valid ones (the
# general-education plan with its extern values) must pass, and the file with a
# typical mistake must be reported as invalid. Then audits each example's
# student record (NAME.record.json) with `qor audit`, printing the report, and
# checks each audit's exit status: 0 every requirement met, 1 some not, 2 for
# the file with the mistake. Ends by telling where `qor` is.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/python_versions.sh
source tools/pip_install_progress.sh

# The build needs a C++23 compiler; pip brings CMake, Ninja and the rest.
if ! command -v g++ >/dev/null; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq g++
fi

if [ -n "${VIRTUAL_ENV:-}" ] && [ -x "$VIRTUAL_ENV/bin/python" ]; then
  venv=$VIRTUAL_ENV
  echo "Installing into the active virtual environment $venv" >&2
else
  python=$(find_python 3.13 2>/dev/null || find_python 3.8 2>/dev/null || command -v python3)
  venv=build/venv-example
  if [ ! -x "$venv/bin/python" ]; then
    "$python" -m venv "$venv"
  fi
fi
echo "Building the C++ core and the module and installing them into $venv:" \
  "about 4 minutes on 2 cores (the whole output: build/run-example-pip.log)" >&2
pip_install_progress "$venv/bin/python" build/run-example-pip.log .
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

# Each example, the exit status its record's audit must give, and the extra
# inputs it needs.
audits=(
  "requirements 0"
  "biology-bs 1"
  "history-ba 0"
  "general-education 0 --externs examples/general-education.externs.json --catalog examples/general-education.catalog.json"
  "typical-mistake 2"
)
for entry in "${audits[@]}"; do
  read -r name expected extra <<<"$entry"
  echo
  echo "== qor audit examples/$name.qor --record examples/$name.record.json $extra"
  status=0
  # shellcheck disable=SC2086 # the extra options are words
  "$qor" audit "examples/$name.qor" --record "examples/$name.record.json" $extra || status=$?
  if [ "$status" -ne "$expected" ]; then
    echo "error: the audit of examples/$name.qor exited with $status, expected $expected" >&2
    exit 1
  fi
done

echo
if [ "$venv" = "${VIRTUAL_ENV:-}" ]; then
  echo "qor is installed in the active virtual environment: $venv/bin/qor"
else
  echo "qor is installed in $venv/bin; to have it on the PATH of this shell:"
  echo "    source $venv/bin/activate"
fi
