#!/usr/bin/env bash
# Builds and runs every test (unit, scripted-screen, real-terminal), once in
# a plain build and once under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/setup-deps.sh
jobs="$(nproc 2>/dev/null || echo 2)"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug
cmake --build build
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DWREN_SANITIZE=ON
cmake --build build-asan

# A brief run of every fuzz target (clang, libFuzzer); fuzz/run.sh SECONDS
# runs them longer.
fuzz/run.sh 5

ctest --test-dir build --output-on-failure -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs"
