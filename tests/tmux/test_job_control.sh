#!/usr/bin/env bash
# The program under an interactive bash with job control: stopped by
# SIGTSTP or by Ctrl+Z from the keyboard, it gives the terminal back to the
# shell; continued in the background it leaves the terminal alone and
# waits; brought back with fg it is in its own modes again (keys act at
# once and are not echoed) and the screen is painted anew. Started in the
# background it waits for fg. A signal that ends it in the background
# rescues the text without touching the shell's terminal.
# Usage: test_job_control.sh PATH/TO/wren-slate
. "$(dirname "$0")/lib.sh"
# Rescue files in the board directory and the other old places, as where the
# private state directory cannot be used (test_rescue_private.sh has it).
export XDG_STATE_HOME=/dev/null

PROGRAM=$(realpath "${1:?usage: test_job_control.sh PATH/TO/wren-slate}")
printf 'Night Owl BBS\r\n' >"$TT_DIR/Wrenslt.CFG"
ERR="$TT_WORK/stderr"

cat >"$TT_WORK/bashrc" <<EOF
PS1='\$ '
PROGRAM='$PROGRAM'
ERR='$ERR'
EOF
tt_start bash --noprofile --rcfile "$TT_WORK/bashrc" -i
SHELL_PID=$TT_PID
tt_wait_text 1 1 '$ ' || tt_finish

# A command line typed into the shell.
type_line() {
  tt_raw "$1"
  tt_keys Enter
}

# The program: the shell's one child.
program_pid() { ps -o pid= --ppid "$SHELL_PID" | tr -d ' '; }
# Whether it runs or is stopped, as ps shows it.
program_state() { [[ "$(ps -o stat= -p "$1")" == T* ]] && echo stopped || echo running; }

# The program's modes: raw, no interrupt character. The shell's, at its
# prompt, are readline's: no echo either, but Ctrl+C interrupts and flow
# control is on.
expect_program_modes() {  # what
  local modes
  modes=$(tt_pane_modes)
  if [[ "$modes" == *"intr = <undef>;"* && "$modes" == *" -icanon "* && "$modes" == *" -echo "* &&
    "$modes" == *" -ixon "* ]]; then
    tt_pass "$1: the program's modes"
  else
    tt_fail "$1: the terminal is not in the program's modes: $modes"
  fi
}

expect_shell_modes() {  # what
  local modes
  modes=$(tt_pane_modes)
  if [[ "$modes" == *"intr = ^C;"* && "$modes" == *" ixon "* ]]; then
    tt_pass "$1: the shell's modes"
  else
    tt_fail "$1: the terminal is not in the shell's modes: $modes"
  fi
}

# Keys typed in the editor reach it at once, and only there.
expect_typing_works() {  # text-so-far more-text what
  tt_raw "$2"
  tt_wait_text 6 9 "$1$2" || tt_finish
  tt_expect_eq "$3: nothing echoed below the editor" "" "$(tt_screen | sed -n '20,25p' | grep -F -- "$2")"
  expect_program_modes "$3"
}

type_line '"$PROGRAM" 2>"$ERR"'
tt_wait_screen_has "New Bulletin" || tt_finish
PID=$(program_pid)
tt_edit_new "Typed"

# 1. SIGTSTP, bg, fg.
kill -TSTP "$PID"
tt_wait_screen_has "Stopped" || tt_finish
tt_expect_terminal_restored
expect_shell_modes "stopped"
type_line bg
tt_wait_screen_has "[1]+" || tt_finish
tt_wait_for "the prompt after bg" eval '[[ "$(tt_screen | grep -c "^\$ ")" -ge 2 ]]'
tt_wait_for "the program's wait in the background" tt_polling "$PID" 1
tt_expect_eq "waiting in the background, not stopped" running "$(program_state "$PID")"
tt_expect_terminal_restored
expect_shell_modes "in the background"
type_line fg
tt_wait_text 6 9 "Typed" || tt_finish
tt_wait_text 2 3 "┌─┬" || tt_finish
expect_typing_works "Typed" " after bg" "after TSTP, bg, fg"

# 2. Ctrl+Z from the keyboard, then fg.
tt_keys C-z
tt_wait_screen_has "Stopped" || tt_finish
tt_expect_eq "stopped by Ctrl+Z" stopped "$(program_state "$PID")"
tt_expect_terminal_restored
expect_shell_modes "after Ctrl+Z"
type_line fg
tt_wait_text 6 9 "Typed after bg" || tt_finish
expect_typing_works "Typed after bg" ", Z" "after Ctrl+Z and fg"

# 3. Stopped by SIGSTOP, which the program cannot see coming; the shell
# sets its own modes meanwhile. fg: the program's modes and screen again.
kill -STOP "$PID"
tt_wait_screen_has "Stopped" || tt_finish
expect_shell_modes "after SIGSTOP"
type_line fg
tt_wait_for "the program's modes after SIGSTOP and fg" eval '[[ "$(tt_pane_modes)" == *" -icanon "* ]]'
expect_typing_works "Typed after bg, Z" "!" "after SIGSTOP and fg"

# 4. Stopped and ended in the background by SIGTERM: the text is rescued,
# the shell's terminal is left as the shell has it.
kill -TSTP "$PID"
tt_wait_screen_has "Stopped" || tt_finish
type_line bg
tt_wait_for "running in the background" eval '[[ "$(program_state '"$PID"')" == running ]]'
kill -TERM "$PID"
tt_wait_for "the program to end" eval '! kill -0 '"$PID"' 2>/dev/null'
actual=$(tt_kept_text "$TT_DIR/RESCUE.BUL" 2>/dev/null; echo x)
tt_expect_eq "RESCUE.BUL holds the text" $'Typed after bg, Z!\r\n' "${actual%x}"
tt_expect_terminal_restored
expect_shell_modes "after SIGTERM in the background"

# 5. Started in the background: it waits, then fg shows it.
tt_keys C-l
type_line '"$PROGRAM" 2>"$ERR" &'
tt_wait_screen_has "[1]" || tt_finish
tt_wait_for "the program to start" eval '[[ -n "$(program_pid)" ]]'
PID=$(program_pid)
tt_wait_for "the program's wait in the background" tt_polling "$PID" 1
tt_expect_eq "started in the background: waiting, not stopped" running "$(program_state "$PID")"
tt_expect_terminal_restored
type_line fg
tt_wait_screen_has "New Bulletin" || tt_finish
expect_program_modes "started in the background, then fg"
tt_keys q
tt_wait_for "the program to end" eval '! kill -0 '"$PID"' 2>/dev/null'
tt_expect_terminal_restored
expect_shell_modes "after q"
type_line 'echo "status=$?"'
tt_wait_screen_has "status=0" || tt_finish

tt_finish
