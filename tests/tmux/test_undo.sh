#!/usr/bin/env bash
# Undo and redo with the keys a terminal sends for them: Alt+U (ESC u),
# Ctrl+_ (0x1F), Alt+Backspace (ESC DEL) undo, Alt+E (ESC e) redoes; the
# history lasts from one visit to the editor to the next.
# Usage: test_undo.sh PATH/TO/wren-slate
. "$(dirname "$0")/lib.sh"

printf 'Night Owl BBS\r\n' >"$TT_DIR/Wrenslt.CFG"
field_row() { printf '%-61s' "$1"; }

tt_start "$1"
tt_wait_text 10 31 "New Bulletin" || tt_finish
tt_edit_new "one two"
tt_raw " three"
tt_wait_text 6 9 "$(field_row "one two three")" || tt_finish
tt_keys BSpace
tt_wait_text 6 9 "$(field_row "one two thre")" || tt_finish
tt_keys M-u
tt_wait_text 6 9 "$(field_row "one two three")" || tt_finish
tt_pass "Alt+U undid the Backspace"
tt_keys C-_
tt_wait_text 6 9 "$(field_row "one two")" || tt_finish
tt_pass "Ctrl+_ undid the word typed"
tt_keys M-e
tt_wait_text 6 9 "$(field_row "one two three")" || tt_finish
tt_pass "Alt+E redid it"
# Another visit: the history is still there.
tt_keys F10
tt_wait_text 10 31 "New Bulletin" || tt_finish
tt_keys 3
tt_wait_text 6 9 "$(field_row "one two three")" || tt_finish
tt_keys M-BSpace
tt_wait_text 6 9 "$(field_row "one two")" || tt_finish
tt_pass "Alt+Backspace undid on the next visit"
tt_keys F10
tt_wait_text 10 31 "New Bulletin" || tt_finish
tt_keys q
tt_wait_exit
tt_expect_eq "exit code" 0 "$TT_EXIT"
tt_expect_terminal_restored

tt_finish
