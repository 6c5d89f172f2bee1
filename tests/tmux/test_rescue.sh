#!/usr/bin/env bash
# Text that no file holds is kept however the session ends: the pane is
# killed mid-edit (the terminal hangs up), SIGTERM, SIGINT or SIGHUP
# arrives, or the operator quits from the menu. It goes to RESCUE.BUL, then
# RESCUE1.BUL, ... in the current directory, which the file names after its
# text; stderr says where; the exit code is not 0 (0 after a quit, whose
# farewell gets one more line); the terminal is given back; Load reads the
# text back, and the text alone. A Save keeps only what
# the .BUL file holds: text below 21 empty lines is still unsaved. Ctrl+C
# typed at the keyboard is only a key: nothing happens and nothing is lost.
# Usage: test_rescue.sh PATH/TO/wren-slate
. "$(dirname "$0")/lib.sh"
# Rescue files in the board directory and the other old places, as where the
# private state directory cannot be used (test_rescue_private.sh has it).
export XDG_STATE_HOME=/dev/null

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

gone() { ! kill -0 "$TT_PID" 2>/dev/null; }

# A saved file holds the text; a rescue file holds it before a 0x1A, and
# after that the board directory the session ran in.
expect_file() {  # name bytes
  local actual
  actual=$(tt_kept_text "$TT_DIR/$1" 2>/dev/null; echo x)
  tt_expect_eq "$1 holds the typed text" "$2" "${actual%x}"
  if [[ "$1" == RESCUE* ]]; then
    tt_expect_eq "$1 names the board directory" "$(cd "$TT_DIR" && pwd -P)" \
      "$(tt_kept_board "$TT_DIR/$1" 2>/dev/null)"
  else
    actual=$(cat "$TT_DIR/$1" 2>/dev/null; echo x)
    tt_expect_eq "$1 holds the typed text alone" "$2" "${actual%x}"
  fi
}

# 1. The pane is killed while the operator types: the terminal hangs up.
start
tt_edit_new "Typed just before the line dropped"
tt_tmux kill-pane -t "$TT_SESSION"
tt_wait_for "the program to end after the hang-up" gone
expect_file RESCUE.BUL $'Typed just before the line dropped\r\n'
tt_expect_eq "the message names the file" \
  "wren-slate: the unsaved bulletin was written to $TT_DIR/RESCUE.BUL" "$(<"$ERR")"

# 2. SIGTERM mid-edit: the next free name, the terminal given back, exit 143.
start
tt_edit_new "Second session"
tt_signal TERM
tt_wait_exit
tt_expect_eq "exit code after SIGTERM" 143 "$TT_EXIT"
tt_expect_terminal_restored
expect_file RESCUE1.BUL $'Second session\r\n'
expect_file RESCUE.BUL $'Typed just before the line dropped\r\n'
tt_expect_eq "the message names the new file" \
  "wren-slate: the unsaved bulletin was written to $TT_DIR/RESCUE1.BUL" "$(<"$ERR")"

# 3. Ctrl+C typed in the editor and at the menu does nothing; SIGINT sent
# to the process is a request to stop, like SIGTERM.
start
tt_edit_new "Ctrl+C"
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
tt_expect_eq "the text alone is loaded" 1 "$(tt_screen_has "$TT_DIR"; echo $?)"
tt_keys F10
tt_wait_screen_has "New Bulletin" || tt_finish
tt_keys q
tt_wait_exit
tt_expect_eq "exit code after q" 0 "$TT_EXIT"
rm -f "$TT_DIR"/RESCUE*.BUL

# 6. Saved with text below 21 empty lines: the .BUL file holds all of it,
# so the hang-up that follows has nothing to keep.
start
tt_edit_new "top"
tt_keys C-NPage
tt_raw "END of bulletin"
tt_wait_screen_has "END of bulletin" || tt_finish
tt_keys F10
tt_wait_screen_has "New Bulletin" || tt_finish
tt_keys 5
tt_wait_screen_has " Save Bulletin " || tt_finish
tt_raw NEWS
tt_keys F10
tt_wait_for "NEWS.BUL" test -e "$TT_DIR/NEWS.BUL" || tt_finish
tt_wait_text 10 31 "New Bulletin" || tt_finish
tt_signal HUP
tt_wait_for "the program to end after the hang-up" gone
gap=
for _ in {1..98}; do gap+=$'\r\n'; done
expect_file NEWS.BUL $'top\r\n'"$gap"$'END of bulletin\r\n'
tt_expect_eq "no rescue file after a whole save" "NEWS.BUL Wrenslt.CFG" "$(cd "$TT_DIR" && echo *)"
rm -f "$TT_DIR/NEWS.BUL"

# 6b. Esc from the editor, then Enter on New as the menu shows it: the text
# goes to a rescue file first, and the new editor says where until a key.
start
tt_edit_new "Typed, never saved"
tt_keys Escape
tt_wait_text 10 31 "New Bulletin" || tt_finish
tt_keys Enter
tt_wait_screen_has "Unsaved text kept in RESCUE.BUL." || tt_finish
expect_file RESCUE.BUL $'Typed, never saved\r\n'
tt_expect_eq "the notice on the bottom row" "Unsaved text kept in RESCUE.BUL." \
  "$(tt_text_at 25 24 32)"
tt_raw "x"
tt_wait_text 6 9 "x" || tt_finish
tt_expect_eq "the notice gone after the key" "" "$(tt_row 25 | tr -d '█')"
tt_signal HUP
tt_wait_for "the program to end after the hang-up" gone
expect_file RESCUE1.BUL $'x\r\n'
rm -f "$TT_DIR"/RESCUE*.BUL

# 7. A quit from the menu with unsaved text keeps it as a hang-up does; the
# farewell stays as it is and the line below it names the file.
tt_start "$PROGRAM"
tt_wait_screen_has "New Bulletin" || tt_finish
tt_edit_new "Quit without saving"
tt_keys Escape
tt_wait_text 10 31 "New Bulletin" || tt_finish
tt_keys Escape
tt_wait_exit
tt_expect_eq "exit code after the quit" 0 "$TT_EXIT"
tt_expect_terminal_restored
expect_file RESCUE.BUL $'Quit without saving\r\n'
tt_expect_eq "farewell row 1" "Thanks for using Wren-Slate v1.00.g" "$(tt_row 1 | sed 's/ *$//')"
tt_expect_eq "the line below the farewell" "wren-slate: unsaved text kept in RESCUE.BUL." \
  "$(tt_row 2 | sed 's/ *$//')"

# 8. A quit with nothing unsaved writes nothing and adds no line.
rm -f "$TT_DIR/RESCUE.BUL"
tt_start "$PROGRAM"
tt_wait_screen_has "New Bulletin" || tt_finish
tt_keys q
tt_wait_exit
tt_expect_eq "files after a clean quit" "Wrenslt.CFG" "$(cd "$TT_DIR" && echo *)"
tt_expect_eq "farewell alone" "Thanks for using Wren-Slate v1.00.g|" "$(tt_screen | sed 's/ *$//' | tr -s '\n' '|')"

tt_finish
