#!/usr/bin/env bash
# Installs the build tree into a temporary prefix and runs the installed
# program: --version, --help and a misused argument, then the interactive
# program in tmux at 80x25, whose menu must show and whose q must end it
# with exit code 0.
#
# $1: the built program (BUILD/app/wren-slate); the build tree is the
# nearest directory above it that holds CMakeCache.txt.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

program="$(realpath "$1")"
build="$(dirname "$program")"
while [ ! -f "$build/CMakeCache.txt" ]; do
  [ "$build" = / ] && { echo "no build tree above $program" >&2; exit 1; }
  build="$(dirname "$build")"
done

tmp="$TT_WORK"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
installed="$tmp/prefix/bin/wren-slate"
manual="$tmp/prefix/share/man/man1/wren-slate.1.gz"
[ -x "$installed" ] || fail "no program at $installed"
[ -f "$manual" ] || fail "no manual page at $manual"
# grep reads to the end (no -q): under pipefail, a grep -q that stops at the
# first match can leave zcat to die of SIGPIPE, which fails the pipeline.
zcat "$manual" | grep '^\.TH WREN-SLATE 1' >/dev/null || fail "manual page has no title line"

# The program's directory, empty at first.
cd "$TT_DIR"

out="$("$installed" --version)" || fail "--version exit $?"
[ "$out" = "Wren-Slate v1.00.g" ] || fail "--version printed '$out'"
out="$("$installed" --help)" || fail "--help exit $?"
grep -q -- '-g, --generate' <<<"$out" || fail "--help printed no usage"
set +e
out="$("$installed" --frobnicate 2>"$tmp/err")"
code=$?
set -e
[ "$code" -eq 2 ] || fail "unknown argument gave exit $code"
[ -z "$out" ] || fail "unknown argument wrote to stdout"
grep -qx "wren-slate: unrecognized option '--frobnicate'" "$tmp/err" ||
  fail "unknown argument not named on stderr"
grep -qx "Try 'wren-slate --help' for more information." "$tmp/err" ||
  fail "unknown argument gave no pointer to --help"
[ -z "$(ls -A)" ] || fail "the informational arguments created files: $(ls -A)"

# The interactive program, through lib.sh, whose helpers expect neither
# set -e nor pipefail.
set +e +o pipefail
tt_start "$installed"
tt_wait_screen_has "New Bulletin" || fail "'New Bulletin' never appeared"
tt_wait_screen_has "Written by Otto Brenvik" || fail "'Written by Otto Brenvik' never appeared"
tt_keys q
tt_wait_exit || fail "q did not end the program"
[ "$TT_EXIT" = 0 ] || fail "exit code $TT_EXIT after q"
[ -f "$TT_DIR/Wrenslt.CFG" ] || fail "the installed program created no Wrenslt.CFG"
echo "ok: installed under $tmp/prefix, --version, --help, menu, q"
