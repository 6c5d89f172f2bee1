#!/usr/bin/env bash
# The signals that report a fault of the program itself (SIGSEGV, SIGBUS,
# SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS), sent while the operator types:
# the unsaved text is in a rescue file all the same (the board directory
# after it, as a rescue file always names it), the terminal is given
# back (no alternate screen, no mouse reporting, every stty mode as it was)
# and the process ends by the signal itself, its exit status 128 + its
# number as the shell sees it. No core file is made here (ulimit -c 0).
# Usage: test_crash_signals.sh PATH/TO/wren-slate
. "$(dirname "$0")/lib.sh"
# Rescue files in the board directory and the other old places, as where the
# private state directory cannot be used (test_rescue_private.sh has it).
export XDG_STATE_HOME=/dev/null

PROGRAM=$(realpath "${1:?usage: test_crash_signals.sh PATH/TO/wren-slate}")
printf 'Night Owl BBS\r\n' >"$TT_DIR/Wrenslt.CFG"
ERR="$TT_WORK/stderr"
# A sanitizer build would report the signal as a fault of its own.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0:handle_sigtrap=0
export UBSAN_OPTIONS=${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0

# The pane's modes as the shell keeps them, with no program of ours in it.
tt_start bash -c 'exit 0'
tt_wait_exit
shell_modes=$(tt_pane_modes)

for name in SEGV BUS FPE ILL ABRT TRAP SYS; do
  number=$(kill -l "$name")
  rm -f "$TT_DIR"/RESCUE*.BUL
  : >"$ERR"
  tt_start bash -c 'ulimit -c 0; exec "$0" 2>"$1"' "$PROGRAM" "$ERR"
  tt_wait_screen_has "New Bulletin" || tt_finish
  tt_edit_new "Crashed by $name"
  tt_signal "$name"
  tt_wait_exit
  tt_expect_eq "SIG$name: the exit status is the signal's" $((128 + number)) "$TT_EXIT"
  tt_expect_terminal_restored
  tt_expect_eq "SIG$name: every stty mode as it was" "$shell_modes" "$(tt_pane_modes)"
  actual=$(tt_kept_text "$TT_DIR/RESCUE.BUL" 2>/dev/null; echo x)
  tt_expect_eq "SIG$name: RESCUE.BUL holds the text" $'Crashed by '"$name"$'\r\n' "${actual%x}"
  tt_expect_eq "SIG$name: and the board directory after it" "$(cd "$TT_DIR" && pwd -P)" \
    "$(tt_kept_board "$TT_DIR/RESCUE.BUL" 2>/dev/null)"
  tt_expect_eq "SIG$name: standard error says where" \
    "wren-slate: the unsaved bulletin was written to $TT_DIR/RESCUE.BUL" "$(head -n 1 "$ERR")"
done

# Any screen, not only the editor: the text typed, then SIGSEGV in the main
# menu, in the Save dialog and in the file chooser.
for screen in menu dialog chooser; do
  rm -f "$TT_DIR"/RESCUE*.BUL
  : >"$ERR"
  tt_start bash -c 'ulimit -c 0; exec "$0" 2>"$1"' "$PROGRAM" "$ERR"
  tt_wait_screen_has "New Bulletin" || tt_finish
  tt_edit_new "Crashed in the $screen"
  tt_keys F10
  tt_wait_screen_has "Load a Bulletin" || tt_finish
  case $screen in
    dialog)
      tt_keys 5
      tt_wait_text 6 30 " Save Bulletin " || tt_finish
      ;;
    chooser)
      tt_keys 2
      tt_wait_screen_has "Files:" || tt_finish
      ;;
  esac
  tt_signal SEGV
  tt_wait_exit
  tt_expect_eq "SIGSEGV in the $screen: the exit status is the signal's" $((128 + 11)) "$TT_EXIT"
  tt_expect_terminal_restored
  tt_expect_eq "SIGSEGV in the $screen: every stty mode as it was" "$shell_modes" "$(tt_pane_modes)"
  actual=$(tt_kept_text "$TT_DIR/RESCUE.BUL" 2>/dev/null; echo x)
  tt_expect_eq "SIGSEGV in the $screen: RESCUE.BUL holds the text" \
    $'Crashed in the '"$screen"$'\r\n' "${actual%x}"
done

tt_finish
