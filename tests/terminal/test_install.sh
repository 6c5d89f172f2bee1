#!/usr/bin/env bash
# Installs the build tree into a temporary prefix and runs the installed
# program: --version, --help and a misused argument, then the interactive
# program in tmux at 80x25, whose menu must show and whose q must end it
# with exit code 0.
#
# $1: the built program (BUILD/app/wren-slate); the build tree is the
# nearest directory above it that holds CMakeCache.txt.
set -euo pipefail

command -v tmux >/dev/null || { echo "tmux missing: skipped"; exit 77; }

program="$(realpath "$1")"
build="$(dirname "$program")"
while [ ! -f "$build/CMakeCache.txt" ]; do
  [ "$build" = / ] && { echo "no build tree above $program" >&2; exit 1; }
  build="$(dirname "$build")"
done

tmp="$(mktemp -d /tmp/wren-install-XXXXXX)"
socket="wren-install-$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
installed="$tmp/prefix/bin/wren-slate"
manual="$tmp/prefix/share/man/man1/wren-slate.1.gz"
[ -x "$installed" ] || fail "no program at $installed"
[ -f "$manual" ] || fail "no manual page at $manual"
zcat "$manual" | grep -q '^\.TH WREN-SLATE 1' || fail "manual page has no title line"

mkdir "$tmp/work"
cd "$tmp/work"

out="$("$installed" --version)" || fail "--version exit $?"
[ "$out" = "Wren-Slate v1.00.g" ] || fail "--version printed '$out'"
out="$("$installed" --help)" || fail "--help exit $?"
grep -q -- '--generate NAME.BUL' <<<"$out" || fail "--help printed no usage"
set +e
out="$("$installed" --frobnicate 2>"$tmp/err")"
code=$?
set -e
[ "$code" -eq 2 ] || fail "unknown argument gave exit $code"
[ -z "$out" ] || fail "unknown argument wrote to stdout"
grep -q 'Usage: wren-slate' "$tmp/err" || fail "unknown argument printed no usage on stderr"
[ -z "$(ls -A)" ] || fail "the informational arguments created files: $(ls -A)"

# The interactive program; its exit code lands in a file once it ends.
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -c "$tmp/work" \
  "TERM=xterm-256color '$installed'; echo \$? > '$tmp/exit'; sleep 30"

wait_for() {  # text
  for _ in $(seq 1 100); do
    tmux -L "$socket" capture-pane -p -t 0 2>/dev/null | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  tmux -L "$socket" capture-pane -p -t 0 >&2 || true
  fail "'$1' never appeared"
}

wait_for "New Bulletin"
wait_for "Written by Otto Brenvik"
tmux -L "$socket" send-keys -t 0 q
for _ in $(seq 1 100); do
  [ -s "$tmp/exit" ] && break
  sleep 0.05
done
[ -s "$tmp/exit" ] || fail "q did not end the program"
[ "$(cat "$tmp/exit")" = 0 ] || fail "exit code $(cat "$tmp/exit") after q"
[ -f "$tmp/work/Wrenslt.CFG" ] || fail "the installed program created no Wrenslt.CFG"
echo "ok: installed under $tmp/prefix, --version, --help, menu, q"
