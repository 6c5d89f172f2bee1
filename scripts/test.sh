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

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DWREN_WERROR=ON
cmake --build build
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DWREN_WERROR=ON -DWREN_SANITIZE=ON
cmake --build build-asan
cmake -S . -B build-opt -G Ninja -DCMAKE_BUILD_TYPE=Release -DWREN_WERROR=ON
cmake --build build-opt

# A brief run of every fuzz target (clang, libFuzzer); fuzz/run.sh SECONDS
# runs them longer.
fuzz/run.sh 5

ctest --test-dir build --output-on-failure -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs"
ctest --test-dir build-opt --output-on-failure -j "$jobs"
