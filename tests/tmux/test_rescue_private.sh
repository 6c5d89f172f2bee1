#!/usr/bin/env bash
# Rescue files go to the private state directory, not the board directory:
# on a crash signal (the recovery file, needless then, goes) and on a quit
# over unsaved text, named on standard error and below the farewell. Each
# names the board directory after its text. The next start offers each, and
# its window names that directory; Load makes the text the bulletin,
# unsaved, and the file this session's recovery file. The board directory holds nothing for --generate to publish.
# Usage: test_rescue_private.sh PATH/TO/wren-slate
. "$(dirname "$0")/lib.sh"
# Each start is to find what the session before left.
TT_KEEP_STATE=1

PROGRAM=$(realpath "${1:?usage: test_rescue_private.sh PATH/TO/wren-slate}")
printf 'Night Owl BBS\r\n' >"$TT_DIR/Wrenslt.CFG"
ERR="$TT_WORK/stderr"
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}handle_segv=0
export UBSAN_OPTIONS=${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}handle_segv=0
names() { (cd "$1" && ls -A | tr '\n' ' '); }
BOARD=$(cd "$TT_DIR" && pwd -P)
has_recovery() { compgen -G "$TT_STATE/RECOVERY-*.BUL" >/dev/null; }

# A crash once the recovery file is written.
tt_start bash -c 'ulimit -c 0; exec "$0" 2>"$1"' "$PROGRAM" "$ERR"
tt_wait_screen_has "New Bulletin" || tt_finish
tt_edit_new "Crashed, kept privately"
tt_wait_for "the recovery file" has_recovery || tt_finish
tt_signal SEGV
tt_wait_exit
tt_expect_eq "the rescue file is in the private directory" "RESCUE.BUL " "$(names "$TT_STATE")"
tt_expect_eq "it holds the text" $'Crashed, kept privately\r' "$(tt_kept_text "$TT_STATE/RESCUE.BUL")"
tt_expect_eq "and the board directory" "$BOARD" "$(tt_kept_board "$TT_STATE/RESCUE.BUL")"
tt_expect_eq "standard error names it" \
  "wren-slate: the unsaved bulletin was written to $TT_STATE/RESCUE.BUL" "$(head -n 1 "$ERR")"
tt_expect_eq "the board directory holds only the configuration" "Wrenslt.CFG " "$(names "$TT_DIR")"

# The next start offers it; Esc leaves it, and the start after offers it
# again; L loads it.
tt_start "$PROGRAM"
tt_wait_screen_has "Unsaved text found" || tt_finish
tt_expect_eq "the offer names the file" 0 "$(tt_screen_has "RESCUE.BUL"; echo $?)"
tt_expect_eq "and the board directory" 0 "$(tt_screen_has "  $BOARD "; echo $?)"
tt_keys Escape
tt_wait_screen_has "New Bulletin" || tt_finish
tt_keys q
tt_wait_exit
tt_start bash -c 'exec "$0" 2>"$1"' "$PROGRAM" "$ERR"
tt_wait_screen_has "Unsaved text found" || tt_finish
tt_keys l
tt_wait_text 6 9 "Crashed, kept privately" || tt_finish
tt_wait_screen_has "Recovered text" || tt_finish
tt_expect_eq "the text alone is loaded" 1 "$(tt_screen_has "$BOARD"; echo $?)"
tt_expect_eq "loaded, the rescue file is this session's recovery file" 0 \
  "$([[ "$(names "$TT_STATE")" =~ ^RECOVERY-[0-9A-F]{8}\.BUL\ $ ]]; echo $?)"
tt_keys F10
tt_wait_screen_has "Load a Bulletin" || tt_finish
# Quit: the text, still unsaved, goes to a rescue file there again.
tt_keys q
tt_wait_exit
tt_expect_eq "quit exit code" 0 "$TT_EXIT"
tt_expect_eq "the quit's rescue file replaces the recovery file" "RESCUE.BUL " "$(names "$TT_STATE")"
tt_expect_eq "it holds the text" $'Crashed, kept privately\r' "$(tt_kept_text "$TT_STATE/RESCUE.BUL")"
tt_expect_eq "and the board directory" "$BOARD" "$(tt_kept_board "$TT_STATE/RESCUE.BUL")"
tt_expect_eq "the line below the farewell names it" \
  "wren-slate: unsaved text kept in $TT_STATE/RESCUE.BUL." "$(<"$ERR")"

# Nothing in the board directory for the nightly run to publish.
(cd "$TT_DIR" && "$PROGRAM" --generate . 2>"$ERR")
tt_expect_eq "--generate . exit code" 0 $?
tt_expect_eq "--generate . makes nothing" "Wrenslt.CFG " "$(names "$TT_DIR")"
tt_finish
