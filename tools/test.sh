#!/usr/bin/env bash
# Builds everything and runs every test of the project: the C++ core tests
# through CTest, then the Python tests. Installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."

need_packages=()
[ -f /usr/include/gtest/gtest.h ] || need_packages+=(libgtest-dev)
[ -f /usr/include/nlohmann/json.hpp ] || need_packages+=(nlohmann-json3-dev)
command -v g++ >/dev/null || need_packages+=(g++)
command -v cmake >/dev/null || need_packages+=(cmake)
command -v ninja >/dev/null || need_packages+=(ninja-build)
if [ ${#need_packages[@]} -gt 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need_packages[@]}"
fi

werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S . -B build/tests -G Ninja -DCMAKE_BUILD_TYPE=Release -DVAZAZADE_WERROR="$werror"
cmake --build build/tests
ctest --test-dir build/tests --output-on-failure --no-tests=error

# The C++ tests again under the address and undefined-behaviour sanitizers,
# then each fuzz target for a minute (clang and libFuzzer, installed there).
bash tools/test_sanitizers.sh
bash tools/fuzz.sh

# Python: one abi3 wheel, built once, installed and tested on the oldest
# supported CPython (3.8) and on the newest (3.13).
source tools/python_versions.sh

build_python=$(find_python 3.8)
rm -rf build/wheel
"$build_python" -m pip wheel . --no-deps -w build/wheel
wheels=(build/wheel/vazazade-*-cp38-abi3-*.whl)
if [ ${#wheels[@]} -ne 1 ] || [ ! -f "${wheels[0]}" ]; then
  echo "expected one cp38-abi3 wheel in build/wheel, found: $(ls build/wheel)" >&2
  exit 1
fi

for version in 3.8 3.13; do
  python=$(find_python "$version")
  venv="build/venv-$version"
  rm -rf "$venv"
  "$python" -m venv "$venv"
  "$venv/bin/python" -m pip install -q "${wheels[0]}" -r tests/requirements.txt
  echo "== Python tests on $("$venv/bin/python" --version)"
  # Every test_*.py below tests/ (the module, and the tools around it).
  "$venv/bin/python" -m pytest tests -q -p no:cacheprovider
done
