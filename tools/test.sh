#!/usr/bin/env bash
# Builds everything and runs every test of the project: the C++ core tests
# through CTest, then the Python tests with the wheel. Installs what it needs
# first.
set -euo pipefail
cd "$(dirname "$0")/.."

source tools/install_build_packages.sh

werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S . -B build/tests -G Ninja -DCMAKE_BUILD_TYPE=Release -DVAZAZADE_WERROR="$werror"
cmake --build build/tests
ctest --test-dir build/tests --output-on-failure --no-tests=error

# The C++ tests again under the address and undefined-behaviour sanitizers,
# then the fuzz targets, four minutes in all (clang and libFuzzer, installed there).
bash tools/test_sanitizers.sh
bash tools/fuzz.sh

# Python: one manylinux abi3 wheel, built once, checked, and tested on every
# CPython from 3.8 to 3.13; the sdist built and tested from a fresh unpack.
bash tools/test_wheel.sh

# What the run leaves behind (the README gives the figure).
echo "== build/ holds $(du -sh build | cut -f1)"
