#!/usr/bin/env bash
# Builds the libFuzzer targets in fuzz/ (clang, address and undefined-behaviour
# sanitizers) and runs each for FUZZ_SECONDS seconds (default: four minutes
# shared out among the targets, 34 s each for seven), starting from the seeds in
# fuzz/seeds and the examples, with the token dictionary
# fuzz/qor.dict. The corpus grows in build/fuzz/corpus and is kept between
# runs; an input that breaks a law or crashes is written to build/fuzz/findings
# and fails the run.
#
#   bash tools/fuzz.sh                      every target, four minutes in all
#   FUZZ_SECONDS=600 bash tools/fuzz.sh document
set -euo pipefail
cd "$(dirname "$0")/.."

llvm=19
need_packages=()
command -v "clang++-$llvm" >/dev/null || need_packages+=("clang-$llvm")
[ -f "/usr/lib/llvm-$llvm/lib/clang/$llvm/lib/linux/libclang_rt.fuzzer-x86_64.a" ] ||
  need_packages+=("libclang-rt-$llvm-dev")
[ -f /usr/include/nlohmann/json.hpp ] || need_packages+=(nlohmann-json3-dev)
command -v cmake >/dev/null || need_packages+=(cmake)
command -v ninja >/dev/null || need_packages+=(ninja-build)
if [ ${#need_packages[@]} -gt 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need_packages[@]}"
fi

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# The one clang build of the library: in CI its warnings are errors too.
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER="clang++-$llvm" "${launcher[@]}" -DVAZAZADE_WERROR="$werror" \
  -DVAZAZADE_BUILD_FUZZ=ON -DVAZAZADE_BUILD_TESTS=OFF -DVAZAZADE_BUILD_CLI=OFF
cmake --build build/fuzz

targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(document externals extern_value format audit lsp fast_path)
seconds=${FUZZ_SECONDS:-$((240 / ${#targets[@]}))}
mkdir -p build/fuzz/findings
for target in "${targets[@]}"; do
  case "$target" in
    extern_value) seeds=(fuzz/seeds/extern_value) ;;
    audit) seeds=(fuzz/seeds/audit) ;;
    lsp) seeds=(fuzz/seeds/lsp) ;;
    *) seeds=(fuzz/seeds/document examples) ;;
  esac
  corpus="build/fuzz/corpus/$target"
  mkdir -p "$corpus"
  echo "== fuzzing $target for ${seconds}s"
  rm -f "build/fuzz/findings/$target-"*
  set +e
  "build/fuzz/fuzz/${target}_fuzzer" -dict=fuzz/qor.dict -max_total_time="$seconds" \
    -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="build/fuzz/findings/$target-" "$corpus" "${seeds[@]}" \
    >"build/fuzz/$target.log" 2>&1
  status=$?
  set -e
  grep -E '^#[0-9]+[[:space:]]+DONE|^stat::number_of_executed_units|^INFO: seed corpus' \
    "build/fuzz/$target.log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 60 "build/fuzz/$target.log" >&2
    echo "fuzz target $target failed; the input is in build/fuzz/findings" >&2
    exit 1
  fi
done
