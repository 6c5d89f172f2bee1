#!/usr/bin/env bash
# The editor in a real terminal: New, two typed paragraphs of which the first
# wraps, a click that moves the cursor, F10; Edit shows the same text on the
# same page; F10; Quit.
. "$(dirname "$0")/lib.sh"

printf 'Night Owl BBS\r\n' >"$TT_DIR/Wrenslt.CFG"
line1="The quick brown fox jumps over the lazy dog and keeps on "
line2="running far away from home."
para2="Second paragraph here."
date_label="■▌ $(date +'%B %-d, %Y') ▐■"

cursor_at() { tt_tmux display -p -t "$TT_SESSION" '#{cursor_x},#{cursor_y}'; }
cursor_is() { [[ "$(cursor_at)" == "$1" ]]; }
# The cursor at 1-based (col, row).
expect_cursor() {
  tt_wait_for "the cursor at column $2 of row $3" cursor_is "$(($2 - 1)),$(($3 - 1))" &&
    tt_pass "$1"
}

# Rows 6 to 9 of the field: the two lines of the first paragraph, the empty
# line between the paragraphs, the second paragraph.
expect_text() {
  tt_wait_text 6 9 "$line1    " || return
  tt_wait_text 7 9 "$line2 "
  tt_wait_text 8 9 "$(printf '%61s' '')"
  tt_wait_text 9 9 "$para2 "
}

tt_start "$1"
tt_wait_screen_has "New Bulletin" || tt_finish

tt_keys 1
tt_wait_text 2 3 "┌─┬" || tt_finish
tt_expect_eq "title label" "■▌ Night Owl BBS ▐■ " "$(tt_text_at 4 9 20)"
tt_expect_eq "date label ends at column 71" "$date_label" \
  "$(tt_text_at 4 $((72 - ${#date_label})) ${#date_label})"
tt_expect_eq "scroll bar" "↑◘░" "$(tt_text_at 6 70 1)$(tt_text_at 7 70 1)$(tt_text_at 8 70 1)"
tt_expect_eq "field colours while editing" "30 47" "$(tt_colors_at 6 9)"
tt_expect_eq "red page" "31 40" "$(tt_colors_at 1 1)"
expect_cursor "cursor on line 1, column 1" 9 6

tt_raw "${line1}${line2}"
tt_keys Enter Enter
tt_raw "$para2"
expect_text
expect_cursor "cursor after the typed text" $((9 + ${#para2})) 9
tt_click 14 6
expect_cursor "a click moves the cursor" 14 6
tt_keys F10
tt_wait_screen_has "New Bulletin" || tt_finish

tt_keys 3
tt_wait_text 2 3 "┌─┬" || tt_finish
expect_text
expect_cursor "Edit starts on line 1, column 1" 9 6
tt_keys F10
tt_wait_screen_has "New Bulletin" || tt_finish

tt_keys q
tt_wait_exit
tt_expect_eq "exit code" 0 "$TT_EXIT"
tt_expect_terminal_restored
tt_finish
