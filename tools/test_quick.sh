#!/usr/bin/env bash
# The quick check while working: the C++ core tests through CTest, then the
# Python tests on one CPython (3.13 if present, else the newest from 3.12 down
# to 3.8) with the package installed into build/venv-quick. No sanitizers, no
# fuzzing, no wheel: tools/test.sh runs those too. Both builds are kept, so a
# run after a small change rebuilds only what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/python_versions.sh
source tools/pip_install_progress.sh

source tools/install_build_packages.sh

# The same build directory and settings as tools/test.sh, so that either
# command reuses what the other built.
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
echo "== C++ tests (build/tests)"
cmake -S . -B build/tests -G Ninja -DCMAKE_BUILD_TYPE=Release -DVAZAZADE_WERROR="$werror" >/dev/null
cmake --build build/tests
ctest --test-dir build/tests --output-on-failure --no-tests=error

python=""
for version in 3.13 3.12 3.11 3.10 3.9 3.8; do
  python=$(find_python "$version" 2>/dev/null) && break
done
[ -n "$python" ] || { echo "error: no CPython from 3.8 to 3.13 found" >&2; exit 1; }
venv=build/venv-quick
if [ ! -x "$venv/bin/python" ]; then
  "$python" -m venv "$venv"
fi
# The build runs without isolation in this environment, so that its build
# directory is kept and reused.
mapfile -t build_requires < <("$venv/bin/python" -c '
import re
text = open("pyproject.toml", encoding="utf-8").read()
requires = re.search(r"^requires = \[(.*?)\]", text, re.MULTILINE | re.DOTALL).group(1)
print("\n".join(re.findall(r"\"([^\"]+)\"", requires)))')
"$venv/bin/python" -m pip install -q "${build_requires[@]}" -r tests/requirements.txt \
  -r tests/requirements-editors.txt -r tests/requirements-solvers.txt
echo "== Building and installing the package into $venv"
pip_install_progress "$venv/bin/python" build/quick-pip.log \
  --no-build-isolation -Cbuild-dir=build/quick-pip .

echo "== Python tests on $("$venv/bin/python" --version)"
# The installed programs are found on PATH, as a user's shell finds them.
PATH="$PWD/$venv/bin:$PATH" VAZAZADE_TEST_EDITORS=1 VAZAZADE_TEST_SOLVERS=1 "$venv/bin/python" -m pytest tests -q -p no:cacheprovider
