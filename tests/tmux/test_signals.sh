#!/usr/bin/env bash
# Every signal whose default action would end the program ends the session
# as SIGTERM does: the unsaved text goes to a rescue file, the terminal is
# given back (no alternate screen, no mouse reporting, the shell's modes)
# and the exit code is 128 + the signal's number. Ctrl+\ typed at the
# keyboard is only a key, like Ctrl+C.
# Usage: test_signals.sh PATH/TO/wren-slate
. "$(dirname "$0")/lib.sh"
# Rescue files in the board directory and the other old places, as where the
# private state directory cannot be used (test_rescue_private.sh has it).
export XDG_STATE_HOME=/dev/null

PROGRAM=$(realpath "${1:?usage: test_signals.sh PATH/TO/wren-slate}")
printf 'Night Owl BBS\r\n' >"$TT_DIR/Wrenslt.CFG"
ERR="$TT_WORK/stderr"

start_editing() {  # text
  rm -f "$TT_DIR"/RESCUE*.BUL
  : >"$ERR"
  tt_start bash -c 'exec "$0" 2>"$1"' "$PROGRAM" "$ERR"
  tt_wait_screen_has "New Bulletin" || tt_finish
  tt_edit_new "$1"
}

# The modes of the pane's terminal as stty shows them: the shell's, not the
# program's, once it has ended.

# Real-time signals are named from SIGRTMIN, whose number the C library
# decides; kill -l gives it.
for name in QUIT USR1 USR2 ALRM PIPE XCPU VTALRM PROF IO PWR STKFLT RTMIN RTMIN+3 RTMAX; do
  number=$(kill -l "$name")
  start_editing "Caught $name"
  tt_signal "$name"
  tt_wait_exit
  tt_expect_eq "exit code after SIG$name" $((128 + number)) "$TT_EXIT"
  tt_expect_terminal_restored
  actual=$(tt_kept_text "$TT_DIR/RESCUE.BUL" 2>/dev/null; echo x)
  tt_expect_eq "SIG$name: RESCUE.BUL holds the text" $'Caught '"$name"$'\r\n' "${actual%x}"
  tt_expect_eq "SIG$name: and the board directory after it" "$(cd "$TT_DIR" && pwd -P)" \
    "$(tt_kept_board "$TT_DIR/RESCUE.BUL" 2>/dev/null)"
  [[ "$(<"$ERR")" == *"written to $TT_DIR/RESCUE.BUL" ]] || tt_fail "SIG$name: stderr is [$(<"$ERR")]"
  [[ "$(tt_pane_modes)" == *" icanon "*" echo "* ]] || tt_fail "SIG$name: the shell's modes are back"
done

# Ctrl+\ (and Ctrl+C) at the keyboard send no signal: they are keys that do
# nothing, and the typing goes on.
start_editing "Keys"
tt_keys 'C-\'
tt_keys C-c
tt_raw " only"
tt_wait_text 6 9 "Keys only" || tt_finish
tt_expect_eq "still running after Ctrl+\\ and Ctrl+C" "" "$(tt_program_exited && echo ended)"
tt_signal TERM
tt_wait_exit
tt_expect_eq "exit code after SIGTERM" 143 "$TT_EXIT"

tt_finish
