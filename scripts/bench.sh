#!/usr/bin/env bash
# Measures Wren-Slate against GNU nano, Vim and mg on an 80x25
# pseudo-terminal (start-up, first frame, memory, full repaints, typing, CPU
# per key, proportional memory, 9600-baud times; typing also on a terminal
# that does not answer the margins query; a paste), the undo history's memory,
# and times the bulletin generation
# (a 512 MiB one-line file against cat too), then prints one table. Builds an
# optimised tree (build-bench) first; installs the peers when run as root,
# otherwise prints the apt-get line and stops. Arguments go to
# bench/pty_bench.py (--runs N, --typing-runs N, ...).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup-deps.sh" build python3 nano vim mg
cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DWREN_TESTS=OFF -DWREN_BENCH=ON >/dev/null
cmake --build "$root/build-bench" --target wren-slate bench_generate bench_undo_memory >/dev/null
# The generation on disk is measured in the build tree's file system.
cd "$root/build-bench"
exec python3 "$root/bench/pty_bench.py" --ours app/wren-slate --nano "$(command -v nano)" \
  --vim "$(command -v vim)" --mg "$(command -v mg)" --generate bench/bench_generate \
  --undo-memory bench/bench_undo_memory "$@"
