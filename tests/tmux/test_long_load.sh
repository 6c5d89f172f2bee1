#!/usr/bin/env bash
# A Load that takes long (a 4 TB file, sparse: minutes of reading on any
# machine) in a real terminal: while its notice shows, Esc cancels it, the
# bulletin as it was and a window saying so; SIGTERM ends it too, the unsaved
# text rescued and the terminal given back. Each must come long before the
# read could end by itself, so the checks wait as long as any other.
. "$(dirname "$0")/lib.sh"
# Rescue files in the board directory and the other old places, as where the
# private state directory cannot be used (test_rescue_private.sh has it).
export XDG_STATE_HOME=/dev/null

{ printf 'huge\r\n'; } >"$TT_DIR/HUGE.BUL"
truncate -s 4T "$TT_DIR/HUGE.BUL" || { echo "SKIP: no room for a sparse 4 TB file"; exit 77; }

start_load() {
  tt_keys 2
  tt_wait_text 3 33 " Choose a file " || tt_finish
  tt_raw "HUGE.BUL"
  tt_keys Enter
  tt_wait_screen_has "Reading the file..." || tt_finish
}

tt_start "$1"
tt_wait_text 7 30 "Wren-Slate v1.00.g" || tt_finish
tt_edit_new "Kept"
tt_keys F10
tt_wait_text 7 30 "Wren-Slate v1.00.g" || tt_finish

# Esc: the read stops at once (it would take several seconds to the end).
start_load
tt_keys_now Escape
tt_wait_screen_has "Reading was cancelled" || tt_finish
tt_pass "Esc cancelled the read"
tt_keys Space
tt_wait_text 7 30 "Wren-Slate v1.00.g" || tt_finish
tt_keys 3
tt_wait_text 6 9 "Kept " || tt_finish
tt_keys Escape
tt_wait_text 7 30 "Wren-Slate v1.00.g" || tt_finish

# SIGTERM: the program ends at once, the text kept.
start_load
tt_signal TERM
tt_wait_exit || tt_finish
tt_expect_eq "exit code after SIGTERM" 143 "$TT_EXIT"
tt_expect_eq "unsaved text rescued" "Kept" "$(tt_kept_text "$TT_DIR/RESCUE.BUL" 2>&1 | tr -d '\r\n')"
tt_expect_terminal_restored
tt_finish
