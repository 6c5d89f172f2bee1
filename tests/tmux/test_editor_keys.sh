#!/usr/bin/env bash
# The editor's line keys in a real terminal: Enter (CR) splits a line,
# Ctrl+J (LF) is not Enter and does nothing; one Enter and a word with a
# space after it join that word to the line above, two Enters make a new
# paragraph; the bulletin saved shows which lines the editor kept.
. "$(dirname "$0")/lib.sh"

tt_start "$1"
tt_wait_screen_has "New Bulletin" || tt_finish
tt_keys 1
tt_wait_text 6 9 "$(printf '%61s' '')" || tt_finish

# Ctrl+J in the middle of a word: nothing happens, the typing goes on.
tt_raw "abcd"
tt_keys Left Left C-j
tt_raw "X"
tt_wait_text 6 9 "abXd "
tt_expect_eq "Ctrl+J split nothing" "$(printf '%61s' '')" "$(tt_text_at 7 9 61)"

# Enter at the same place splits the line.
tt_keys Home Right Right Enter
tt_wait_text 7 9 "Xd "
tt_expect_eq "Enter left the start of the line" "ab " "$(tt_text_at 6 9 3)"
tt_keys Down Down Home

# One Enter: the next word typed with a space after it joins the line above,
# with nothing put between them.
tt_raw "Hello"
tt_keys Enter
tt_raw "World"
tt_wait_text 10 9 "World "
tt_raw " "
tt_wait_text 9 9 "HelloWorld "
tt_expect_eq "line below emptied" "$(printf '%61s' '')" "$(tt_text_at 10 9 61)"
tt_raw "again"

# Two Enters: a new paragraph that stays apart.
tt_keys Enter Enter
tt_raw "Second paragraph "
tt_wait_text 11 9 "Second paragraph "
tt_expect_eq "first paragraph kept" "HelloWorld again " "$(tt_text_at 9 9 17)"

tt_keys F10
tt_wait_screen_has "Save Bulletin" || tt_finish
tt_keys 5
tt_wait_screen_has "Save As" || tt_finish
tt_raw KEYS
tt_keys F10
tt_wait_for "KEYS.BUL" test -s "$TT_DIR/KEYS.BUL"
tt_expect_eq "lines as the editor kept them" \
  "$(printf 'ab\r\nXd\r\n\r\nHelloWorld again\r\n\r\nSecond paragraph \r\n' | od -An -c)" \
  "$(od -An -c "$TT_DIR/KEYS.BUL")"

tt_keys q
tt_wait_exit
tt_expect_eq "exit code" 0 "$TT_EXIT"
tt_finish
