#!/usr/bin/env bash
# `wren-slate FILE` in a real terminal: the editor opens on the file with the
# menu behind it, Esc goes to that menu, and Save writes the file; a name
# that is not there opens an empty bulletin that says "New file"; a
# directory shows the error window over the menu.
. "$(dirname "$0")/lib.sh"

printf 'Board news\nfor all\r\n' >"$TT_DIR/NEWS.BUL"
mkdir "$TT_DIR/DIR.BUL"

tt_start "$1" NEWS.BUL
tt_wait_text 6 9 "Board news for all" || tt_finish
tt_keys End
tt_raw " today"
tt_wait_text 6 9 "Board news for all today" || tt_finish
tt_keys Escape
tt_wait_screen_has "Load a Bulletin" || tt_finish
tt_keys 5
tt_wait_screen_has "Save As" || tt_finish
tt_raw "NEWS"
tt_keys F10
tt_wait_screen_has "Load a Bulletin" || tt_finish
tt_wait_for "the file saved" grep -q "today" "$TT_DIR/NEWS.BUL"
tt_expect_eq "saved file" "Board news for all today" "$(tr -d '\r' <"$TT_DIR/NEWS.BUL")"
tt_keys q
tt_wait_exit || tt_finish
tt_expect_eq "exit after the save" "0" "$TT_EXIT"

tt_start "$1" -- FRESH.BUL
tt_wait_screen_has " New file " || tt_finish
tt_raw "x"
tt_wait_text 6 9 "x" || tt_finish
tt_expect_eq "notice gone at the first key" "no" "$(tt_screen_has "New file" && echo yes || echo no)"
tt_expect_eq "nothing written" "no" "$([[ -e "$TT_DIR/FRESH.BUL" ]] && echo yes || echo no)"
tt_keys F10
tt_wait_screen_has "Load a Bulletin" || tt_finish
tt_keys q
tt_wait_exit || tt_finish

tt_start "$1" DIR.BUL
tt_wait_screen_has "Error 5: File access denied" || tt_finish
tt_expect_eq "menu behind the window" "Wren-Slate v1.00.g" "$(tt_text_at 7 30 18)"
tt_keys Enter
tt_wait_screen_has "Load a Bulletin" || tt_finish
tt_keys q
tt_wait_exit || tt_finish
tt_expect_eq "exit after the error" "0" "$TT_EXIT"
tt_finish
