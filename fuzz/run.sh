#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (in build-fuzz/) and runs
# each of them, all at once, for SECONDS seconds; then prints the executions
# and crashes of each. Exits non-zero when any target crashed.
#
#   fuzz/run.sh [SECONDS] [TARGET...]     (default 60 seconds, every target)
#
# New interesting inputs collect in build-fuzz/corpus/TARGET; a crash leaves
# its input in build-fuzz/crashes/TARGET/ (copy it to fuzz/regressions/TARGET/
# once fixed, and the normal tests replay it). FUZZ_BUILD=DIR puts all of it
# in another tree.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
build="${FUZZ_BUILD:-$root/build-fuzz}"  # FUZZ_BUILD=DIR for a tree of its own

cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" >/dev/null

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for t in "$root"/fuzz/targets/*.cpp; do targets+=("$(basename "$t" .cpp)"); done
fi

pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/crashes/$t" "$build/logs"
  rm -f "$build/crashes/$t"/*
  dict=()
  [ -f "$root/fuzz/dicts/$t.dict" ] && dict=(-dict="$root/fuzz/dicts/$t.dict")
  "$build/${t}_fuzzer" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/crashes/$t/" "${dict[@]}" \
    "$build/corpus/$t" "$root/fuzz/corpus/$t" >"$build/logs/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
printf '%-16s %14s %8s\n' target executions crashes
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  status=0
  wait "${pids[$i]}" || status=$?
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/logs/$t.log" | tail -1)"
  crashes="$(find "$build/crashes/$t" -type f | wc -l)"
  printf '%-16s %14s %8s\n' "$t" "${runs:-?}" "$crashes"
  if [ "$status" -ne 0 ] || [ "$crashes" -ne 0 ]; then
    failed=1
    echo "  $t failed (exit $status); log: $build/logs/$t.log" >&2
    find "$build/crashes/$t" -type f -printf '  input: %p\n' >&2
  fi
done
exit "$failed"
