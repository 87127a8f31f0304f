#!/usr/bin/env bash
# Builds the C++ tests with the address and undefined-behaviour sanitizers
# (g++) and runs them: a memory error, a leak or undefined behaviour fails the
# test it happens in.
set -euo pipefail
cd "$(dirname "$0")/.."

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# Warnings are made errors in the regular build only: the sanitizers'
# instrumentation leads g++ 12 to false -Wmaybe-uninitialized warnings.
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DVAZAZADE_SANITIZE=ON -DVAZAZADE_WERROR=OFF -DVAZAZADE_BUILD_CLI=OFF
cmake --build build/sanitize
ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/sanitize --output-on-failure --no-tests=error
