#!/usr/bin/env bash
# The session ends without the farewell: the pane is killed mid-edit (the
# terminal hangs up), or SIGTERM or SIGINT arrives. Unsaved text goes to
# RESCUE.BUL, then RESCUE1.BUL, ... in the current directory; stderr says
# where; the exit code is not 0; the terminal is given back; Load reads the
# file back. Ctrl+C typed at the keyboard is only a key: nothing happens and
# nothing is lost.
# Usage: test_rescue.sh PATH/TO/wren-slate
. "$(dirname "$0")/lib.sh"

PROGRAM=$(realpath "${1:?usage: test_rescue.sh PATH/TO/wren-slate}")
printf 'Night Owl BBS\r\n' >"$TT_DIR/Wrenslt.CFG"
ERR="$TT_WORK/stderr"

# The program with its standard error in $ERR (the pane may be gone when it
# writes there).
start() {
  : >"$ERR"
  tt_start bash -c 'exec "$0" 2>"$1"' "$PROGRAM" "$ERR"
  tt_wait_screen_has "New Bulletin" || tt_finish
}

edit_new() {  # text
  tt_keys 1
  tt_wait_text 2 3 "┌─┬" || tt_finish
  tt_raw "$1"
  tt_wait_text 6 9 "$1" || tt_finish
}

gone() { ! kill -0 "$TT_PID" 2>/dev/null; }

expect_file() {  # name bytes
  local actual
  actual=$(cat "$TT_DIR/$1" 2>/dev/null; echo x)
  tt_expect_eq "$1 holds the typed text" "$2" "${actual%x}"
}

# 1. The pane is killed while the operator types: the terminal hangs up.
start
edit_new "Typed just before the line dropped"
tt_tmux kill-pane -t "$TT_SESSION"
tt_wait_for "the program to end after the hang-up" gone
expect_file RESCUE.BUL $'Typed just before the line dropped\r\n'
tt_expect_eq "the message names the file" \
  "Wren-Slate: the unsaved bulletin was written to $TT_DIR/RESCUE.BUL" "$(<"$ERR")"

# 2. SIGTERM mid-edit: the next free name, the terminal given back, exit 143.
start
edit_new "Second session"
tt_signal TERM
tt_wait_exit
tt_expect_eq "exit code after SIGTERM" 143 "$TT_EXIT"
tt_expect_terminal_restored
expect_file RESCUE1.BUL $'Second session\r\n'
expect_file RESCUE.BUL $'Typed just before the line dropped\r\n'
tt_expect_eq "the message names the new file" \
  "Wren-Slate: the unsaved bulletin was written to $TT_DIR/RESCUE1.BUL" "$(<"$ERR")"

# 3. Ctrl+C typed in the editor and at the menu does nothing; SIGINT sent
# to the process is a request to stop, like SIGTERM.
start
edit_new "Ctrl+C"
tt_keys C-c
tt_keys End
tt_raw " is only a key"
tt_wait_text 6 9 "Ctrl+C is only a key" || tt_finish
tt_keys F10
tt_wait_screen_has "New Bulletin" || tt_finish
tt_keys C-c
tt_keys 3
tt_wait_text 6 9 "Ctrl+C is only a key" || tt_finish
tt_signal INT
tt_wait_exit
tt_expect_eq "exit code after SIGINT" 130 "$TT_EXIT"
tt_expect_terminal_restored
expect_file RESCUE2.BUL $'Ctrl+C is only a key\r\n'

# 4. A hang-up with nothing typed leaves no file behind.
start
tt_tmux kill-pane -t "$TT_SESSION"
tt_wait_for "the program to end after the hang-up" gone
tt_expect_eq "no rescue file without edits" "RESCUE.BUL RESCUE1.BUL RESCUE2.BUL Wrenslt.CFG" \
  "$(cd "$TT_DIR" && echo *)"
tt_expect_eq "nothing on stderr" "" "$(<"$ERR")"

# 5. Load reads a rescue file like any bulletin.
start
tt_keys 2
tt_wait_screen_has "Choose a file" || tt_finish
tt_keys BSpace BSpace BSpace
tt_raw "RESCUE1.BUL"
tt_keys Enter
tt_wait_text 6 9 "Second session" || tt_finish
tt_keys F10
tt_wait_screen_has "New Bulletin" || tt_finish
tt_keys q
tt_wait_exit
tt_expect_eq "exit code after q" 0 "$TT_EXIT"

tt_finish
