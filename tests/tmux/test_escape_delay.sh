#!/usr/bin/env bash
# The wait that tells a lone Esc from the start of a key's sequence, in a
# real terminal, with wide margins on both sides of it: an arrow split in two
# reads (a slow link), its second part sent as soon as the program has read
# the Esc, is the arrow when ESCDELAY gives 5 s, in the menu and in the
# editor; with the default of 50 ms a lone Esc is the Esc key, seen as it
# acts (the menu quits) before anything more is sent.
. "$(dirname "$0")/lib.sh"

lone_esc() {  # sent once the program waits; returns once it has read it
  tt_wait_quiet
  local before
  before=$(tt_bytes_read)
  tt_raw_now $'\e'
  tt_wait_for "the program to read the Esc" eval '(( $(tt_bytes_read) > before ))'
}

split_arrow() {  # the final byte of the arrow
  lone_esc
  tt_raw_now "[$1"
}

tt_start env ESCDELAY=$((5000 * WREN_TEST_TIME_FACTOR > 60000 ? 60000 : 5000 * WREN_TEST_TIME_FACTOR)) "$1"
tt_wait_text 7 30 "Wren-Slate v1.00.g" || tt_finish
split_arrow B
tt_wait_for "Load highlighted" eval '[[ "$(tt_colors_at 11 30)" == "97 41" ]]'
tt_expect_eq "still running after the split arrow" "" "$(cat "$TT_WORK/exit" 2>/dev/null)"

tt_edit_new "abc"
split_arrow D
tt_raw "X"
tt_wait_text 6 9 "abX " || tt_finish  # overwrite: X over the c
tt_pass "the split Left moved the cursor in the editor"
tt_keys F10
tt_wait_text 7 30 "Wren-Slate v1.00.g" || tt_finish
# A lone Esc still comes, once the delay has passed.
tt_keys Escape
tt_wait_exit
tt_expect_eq "Esc quit after the delay" 0 "$TT_EXIT"

# The default: a lone Esc is the Esc key, which quits from the menu.
tt_start "$1"
tt_wait_text 7 30 "Wren-Slate v1.00.g" || tt_finish
lone_esc
tt_wait_exit
tt_expect_eq "the lone Esc quit" 0 "$TT_EXIT"
tt_finish
