#!/usr/bin/env bash
# Builds Wren-Slate (optimised, without the tests) and starts it in this
# terminal, in the current directory.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup-deps.sh" build
cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWREN_TESTS=OFF >/dev/null
cmake --build "$root/build-release" --target wren-slate
exec "$root/build-release/app/wren-slate" "$@"
