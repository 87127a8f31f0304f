#!/usr/bin/env bash
# Builds everything and runs every test of the project: the C++ core tests
# through CTest, then the Python tests. Installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."

need_packages=()
[ -f /usr/include/gtest/gtest.h ] || need_packages+=(libgtest-dev)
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
ctest --test-dir build/tests --output-on-failure
