#!/usr/bin/env bash
# --view in a real terminal too small for it: the notice says how to leave,
# and nothing of a rescue file, since a view has no text to keep; Ctrl+Q
# leaves it with status 1 and the terminal restored.
. "$(dirname "$0")/lib.sh"

printf '\033[2J\033[1;33;44mNight Owl news\033[0m\r\n' >"$TT_DIR/NEWS.ANS"

TT_ROWS=23 tt_start "$1" --view NEWS.ANS
tt_wait_text 1 1 "Please make this terminal 80 x 24 or larger (it is 80 x 23)." || tt_finish
tt_wait_text 2 1 "Press Ctrl+Q to quit." || tt_finish
tt_expect_eq "no rescue file promised" "" "$(tt_screen | grep -F rescue)"
tt_keys C-q
tt_wait_exit || tt_finish
tt_expect_eq "exit after Ctrl+Q" "1" "$TT_EXIT"
tt_expect_terminal_restored
tt_finish
