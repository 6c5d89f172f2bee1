#!/usr/bin/env bash
# The built program loads the C++ library and libgcc's as the shared
# libraries Debian updates (libstdc++.so.6, libgcc_s.so.1), in every build,
# instead of carrying copies of them.
#
# $1: the built program.
set -euo pipefail
needed="$(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort | paste -sd' ')"
for library in libstdc++.so.6 libgcc_s.so.1; do
  [[ " $needed " == *" $library "* ]] || { echo "FAIL: $1 does not load $library: $needed" >&2; exit 1; }
done
echo "ok: $needed"
