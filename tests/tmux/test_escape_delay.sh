#!/usr/bin/env bash
# The wait that tells a lone Esc from the start of a key's sequence, in a
# real terminal: an arrow whose bytes arrive 200 ms apart (a slow link) is
# the arrow when ESCDELAY gives 500 ms, in the menu and in the editor; with
# the default of 50 ms the same bytes are Esc and then text.
. "$(dirname "$0")/lib.sh"

split_arrow() {  # the final byte of the arrow
  tt_raw $'\e'
  sleep 0.2
  tt_raw "[$1"
}

tt_start env ESCDELAY=500 "$1"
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

# The default: the same bytes are Esc, which quits from the menu.
tt_start "$1"
tt_wait_text 7 30 "Wren-Slate v1.00.g" || tt_finish
split_arrow B
tt_wait_exit
tt_expect_eq "the split arrow was Esc" 0 "$TT_EXIT"
tt_finish
