#!/usr/bin/env bash
# Builds and runs every test (unit, scripted-screen, real-terminal, package)
# three times: in a plain debug build, under AddressSanitizer and
# UndefinedBehaviorSanitizer, and in an optimised build (build-opt, the
# configuration the program is installed and packaged in; scripts/run.sh's
# build-release is the same without the tests). Warnings are errors in all
# three.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/setup-deps.sh test
jobs="$(nproc 2>/dev/null || echo 2)"
# Every deadline of the tests scales with WREN_TEST_TIME_FACTOR (1 unless
# set); the trees are configured with it, so a change takes effect here.
export WREN_TEST_TIME_FACTOR="${WREN_TEST_TIME_FACTOR:-1}"
factor=(-DWREN_TEST_TIME_FACTOR="$WREN_TEST_TIME_FACTOR")

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DWREN_WERROR=ON "${factor[@]}"
cmake --build build
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DWREN_WERROR=ON -DWREN_SANITIZE=ON "${factor[@]}"
cmake --build build-asan
cmake -S . -B build-opt -G Ninja -DCMAKE_BUILD_TYPE=Release -DWREN_WERROR=ON "${factor[@]}"
cmake --build build-opt

# A brief run of every fuzz target (clang, libFuzzer); fuzz/run.sh SECONDS
# runs them longer.
fuzz/run.sh 5

# All three run, whatever the first finds; the status is a failure if any
# tree had one.
failed=()
for tree in build build-asan build-opt; do
  ctest --test-dir "$tree" --output-on-failure -j "$jobs" || failed+=("$tree")
done
if ((${#failed[@]} > 0)); then
  echo "tests failed in: ${failed[*]}" >&2
  exit 1
fi
