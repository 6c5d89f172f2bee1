#!/usr/bin/env bash
# The program and its terminal when things are not as usual: a terminal too
# small (80 x 23) shows a notice that says how to leave, and leaving rescues
# the text; a mouse press whose release never comes does not hold the main
# menu; a terminal handed over in non-blocking mode whose reader pauses gets
# every byte (frames and the bytes that restore it) and its flags back; with
# no file descriptor to spare, the message says so.
# Usage: test_terminal_modes.sh PATH/TO/wren-slate
. "$(dirname "$0")/lib.sh"
# Rescue files in the board directory and the other old places, as where the
# private state directory cannot be used (test_rescue_private.sh has it).
export XDG_STATE_HOME=/dev/null

PROGRAM=$(realpath "${1:?usage: test_terminal_modes.sh PATH/TO/wren-slate}")
printf 'Night Owl BBS\r\n' >"$TT_DIR/Wrenslt.CFG"
ERR="$TT_WORK/stderr"

start() {  # [wrapper...]: the program with its standard error in $ERR
  rm -f "$TT_DIR"/RESCUE*.BUL
  : >"$ERR"
  tt_start bash -c 'exec "$@" 2>"$0"' "$ERR" "$@" "$PROGRAM"
  tt_wait_screen_has "New Bulletin" || tt_finish
}

expect_rescued() {  # text
  local actual
  actual=$(tt_kept_text "$TT_DIR/RESCUE.BUL" 2>/dev/null; echo x)
  tt_expect_eq "RESCUE.BUL holds the text" "$1"$'\r\n' "${actual%x}"
  [[ "$(<"$ERR")" == *"written to $TT_DIR/RESCUE.BUL"* ]] || tt_fail "stderr is [$(<"$ERR")]"
}

still_running() { ! tt_program_exited; }

# --- The size notice at 80 x 23 ----------------------------------------
start
tt_edit_new "Before the shrink"
tt_tmux resize-window -t "$TT_SESSION" -x 80 -y 23
tt_wait_text 1 1 "Please make this terminal 80 x 24 or larger (it is 80 x 23)." || tt_finish
tt_wait_text 2 1 "Press Ctrl+Q to quit; unsaved text goes to a rescue file." || tt_finish
# Other keys do nothing while the notice shows; a larger terminal brings
# the editor back as it was.
tt_raw_taken "q"$'\e\r'"x"
tt_expect_eq "q, Esc and Enter do not leave the notice" "" "$(tt_program_exited && echo ended)"
tt_tmux resize-window -t "$TT_SESSION" -x 80 -y 25
tt_wait_text 6 9 "Before the shrink " || tt_finish
tt_tmux resize-window -t "$TT_SESSION" -x 80 -y 23
tt_wait_text 2 1 "Press Ctrl+Q to quit" || tt_finish
tt_keys C-q
tt_wait_exit
tt_expect_eq "exit code after Ctrl+Q at the notice" 1 "$TT_EXIT"
tt_expect_terminal_restored
expect_rescued "Before the shrink"
[[ "$(<"$ERR")" == *"the terminal is 80 x 23"* ]] || tt_fail "stderr tells the size: [$(<"$ERR")]"

# --- A press in the main menu with no release --------------------------
start
tt_mouse_press 30 12  # on Edit Bulletin, and the release is lost
tt_wait_for "Edit highlighted" eval '[[ "$(tt_colors_at 12 30)" == "97 41" ]]'
tt_keys Down
tt_wait_for "Down moves the highlight" eval '[[ "$(tt_colors_at 13 30)" == "97 41" ]]'
tt_keys q
tt_wait_text 1 1 "Thanks for using Wren-Slate v1.00.g" || tt_finish
tt_wait_exit
tt_expect_eq "q after a press without release" 0 "$TT_EXIT"

start
tt_mouse_press 30 6  # on the top row: a drag of the window begins
tt_keys Escape
tt_wait_exit
tt_expect_eq "Esc while the window is held" 0 "$TT_EXIT"

# --- A non-blocking terminal whose reader pauses -----------------------
# The wrapper sets O_NONBLOCK on the terminal (standard input and output
# share it), runs the program and writes the flags as they were before and
# after.
cat >"$TT_WORK/nonblock.py" <<'EOF'
import fcntl, os, subprocess, sys
flags_file, program = sys.argv[1], sys.argv[2:]
for fd in (0, 1):
    fcntl.fcntl(fd, fcntl.F_SETFL, fcntl.fcntl(fd, fcntl.F_GETFL) | os.O_NONBLOCK)
before = [fcntl.fcntl(fd, fcntl.F_GETFL) for fd in (0, 1)]
child = subprocess.Popen(program)
with open(flags_file + ".pid", "w") as f:
    f.write(str(child.pid))
code = child.wait()
after = [fcntl.fcntl(fd, fcntl.F_GETFL) for fd in (0, 1)]
with open(flags_file, "w") as f:
    f.write("%d,%d %d,%d %s\n" % (*before, *after, bool(after[1] & os.O_NONBLOCK)))
sys.exit(code if code >= 0 else 128 - code)
EOF
FLAGS="$TT_WORK/flags"
start python3 "$TT_WORK/nonblock.py" "$FLAGS"
PID=$(<"$FLAGS.pid")
SERVER=$(tt_tmux display -p '#{pid}')
REFERENCE=$(tt_screen)

# tmux stops reading; full repaints (one per SIGWINCH, each taken before
# the next is sent) fill the terminal's buffer until the program waits for
# it to drain, and then some more.
flood() {
  kill -STOP "$SERVER"
  local i
  for i in $(seq 40); do
    kill -WINCH "$PID"
    tt_wait_for "SIGWINCH taken" tt_signal_taken "$PID" "$(kill -l WINCH)" || break
    tt_polling "$PID" 1 && break
  done
  tt_wait_for "the program to wait for the terminal" tt_polling "$PID" 1
}

flood
kill -CONT "$SERVER"
if tt_wait_for "the whole screen after the reader paused" eval '[[ "$(tt_screen)" == "$REFERENCE" ]]'; then
  tt_pass "every frame arrived whole"
else
  tt_screen >&2
fi

tt_edit_new "Paused"
flood
kill -TERM "$PID"
tt_wait_for "SIGTERM taken" tt_signal_taken "$PID" 15
kill -CONT "$SERVER"
tt_wait_exit
tt_expect_eq "exit code after SIGTERM while the reader paused" 143 "$TT_EXIT"
tt_expect_terminal_restored
expect_rescued "Paused"
read -r before after nonblocking <"$FLAGS"
tt_expect_eq "the terminal's flags as they were handed over" "$before" "$after"
tt_expect_eq "still non-blocking afterwards" True "$nonblocking"

# --- No file descriptor to spare ---------------------------------------
: >"$ERR"
tt_start bash -c 'ulimit -n 5; exec "$0" 2>"$1"' "$PROGRAM" "$ERR"
tt_wait_exit
tt_expect_eq "exit code with ulimit -n 5" 1 "$TT_EXIT"
[[ "$(<"$ERR")" == *"Too many open files"* ]] || tt_fail "the message says what failed: [$(<"$ERR")]"
[[ "$(<"$ERR")" != *"no terminfo entry"* ]] || tt_fail "no word of a missing terminfo entry: [$(<"$ERR")]"
tt_expect_terminal_restored

tt_finish
