#!/usr/bin/env bash
# Builds the module and the core benchmark programs in Release mode and prints
# the benchmark tables (bench/run.py), then the degree audit's (audit_bench,
# instance_bench).
# Arguments are passed to run.py: --quick for the targets table alone, --large
# for a 100 MB document as well. The module's build directory is kept
# (build/bench-pip), so that a run after a change rebuilds only what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/python_versions.sh

need_packages=()
command -v valgrind >/dev/null || need_packages+=(valgrind)
command -v cmake >/dev/null || need_packages+=(cmake)
command -v ninja >/dev/null || need_packages+=(ninja-build)
command -v g++ >/dev/null || need_packages+=(g++)
if [ ${#need_packages[@]} -gt 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need_packages[@]}"
fi

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVAZAZADE_BUILD_BENCH=ON \
  -DVAZAZADE_BUILD_TESTS=OFF >/dev/null
cmake --build build/bench --target core_bench audit_bench instance_bench >/dev/null

python=$(find_python 3.13 2>/dev/null || find_python 3.8 2>/dev/null || command -v python3)
venv=build/venv-bench
if [ ! -x "$venv/bin/python" ]; then
  "$python" -m venv "$venv"
fi
mapfile -t build_requires < <("$venv/bin/python" -c '
import re
text = open("pyproject.toml", encoding="utf-8").read()
requires = re.search(r"^requires = \[(.*?)\]", text, re.MULTILINE | re.DOTALL).group(1)
print("\n".join(re.findall(r"\"([^\"]+)\"", requires)))')
"$venv/bin/python" -m pip install -q "${build_requires[@]}" -r bench/requirements.txt >&2
"$venv/bin/python" -m pip install -q --no-build-isolation -Cbuild-dir=build/bench-pip . >&2
(cd bench && "../$venv/bin/python" run.py --core-bench ../build/bench/core_bench "$@")

for argument in "$@"; do
  [ "$argument" = --quick ] && exit 0
done
echo
echo "Degree audit (bench/audit_bench.cpp): time per audit, search steps, proved optimal"
build/bench/audit_bench
echo
echo "Degree audit's instance (bench/instance_bench.cpp): time and peak heap of each step"
build/bench/instance_bench --audit
