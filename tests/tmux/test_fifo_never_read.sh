#!/usr/bin/env bash
# Generate with the name of a FIFO whose reader never reads (its buffer
# already full), as a stalled serial line or an offline printer would be:
# the write waits, but SIGTERM, SIGHUP and SIGINT each end it at once and
# take their usual course: the unsaved text to a rescue file, the terminal
# given back, the exit status 128 + the signal's number. After a second the
# status line says what is being written, and Esc cancels the write: a
# window says so and the program goes on with the bulletin.
# Usage: test_fifo_never_read.sh PATH/TO/wren-slate
. "$(dirname "$0")/lib.sh"
# Rescue files in the board directory and the other old places, as where the
# private state directory cannot be used (test_rescue_private.sh has it).
export XDG_STATE_HOME=/dev/null

PROGRAM=$(realpath "${1:?usage: test_fifo_never_read.sh PATH/TO/wren-slate}")
printf 'Night Owl BBS\r\n' >"$TT_DIR/Wrenslt.CFG"
ERR="$TT_WORK/stderr"
mkfifo "$TT_DIR/FF.ANS"
# The reader: holds the FIFO open for reading and writing, fills it, and
# never reads.
python3 -c '
import os, sys, time
fd = os.open(sys.argv[1], os.O_RDWR | os.O_NONBLOCK)
try:
    while True:
        os.write(fd, b"x" * 4096)
except BlockingIOError:
    pass
time.sleep(1000)
' "$TT_DIR/FF.ANS" &
reader=$!
tt_on_exit 'kill $reader 2>/dev/null'

for name in TERM HUP INT; do
  number=$(kill -l "$name")
  rm -f "$TT_DIR"/RESCUE*.BUL "$TT_DIR/FF.ASC"
  : >"$ERR"
  tt_start bash -c 'exec "$0" 2>"$1"' "$PROGRAM" "$ERR"
  tt_wait_screen_has "New Bulletin" || tt_finish
  tt_edit_new "Stalled by $name"
  tt_keys F10
  tt_wait_screen_has "New Bulletin" || tt_finish
  tt_keys 4
  tt_wait_screen_has "Generate" || tt_finish
  tt_raw FF
  tt_keys F10
  # The .ASC is written, then the .ANS waits.
  tt_wait_for "FF.ASC" test -s "$TT_DIR/FF.ASC" || tt_finish
  tt_wait_for "the write to wait for the FIFO" tt_polling "$(tt_program_pid)" 1 || tt_finish
  tt_expect_eq "SIG$name: still waiting on the FIFO" "" "$(tt_program_exited && echo ended)"
  tt_signal "$name"
  tt_wait_exit
  tt_expect_eq "SIG$name: exit code" $((128 + number)) "$TT_EXIT"
  tt_expect_terminal_restored
  actual=$(tt_kept_text "$TT_DIR/RESCUE.BUL" 2>/dev/null; echo x)
  tt_expect_eq "SIG$name: RESCUE.BUL holds the text" $'Stalled by '"$name"$'\r\n' "${actual%x}"
done

# Esc, once the status line says what waits.
rm -f "$TT_DIR"/RESCUE*.BUL "$TT_DIR/FF.ASC"
tt_start "$PROGRAM"
tt_wait_screen_has "New Bulletin" || tt_finish
tt_edit_new "Stalled, then Esc"
tt_keys F10
tt_wait_screen_has "New Bulletin" || tt_finish
tt_keys 4
tt_wait_screen_has "Generate" || tt_finish
tt_raw FF
tt_keys F10
tt_wait_screen_has "Writing FF.ANS... (Esc cancels)" || tt_finish
tt_keys_now Escape  # the program waits for the FIFO, not for keys
tt_wait_screen_has "was cancelled" || tt_finish
tt_expect_eq "the window names the FIFO" 0 "$(tt_screen_has "The write to FF.ANS"; echo $?)"
tt_keys Space
tt_wait_screen_has "New Bulletin" || tt_finish
tt_expect_eq "the status line is back" 1 "$(tt_screen_has "Writing FF.ANS"; echo $?)"
tt_keys 3
tt_wait_text 6 9 "Stalled, then Esc" || tt_finish
tt_pass "the bulletin is kept"
tt_keys F10
tt_wait_screen_has "New Bulletin" || tt_finish
tt_keys q
tt_wait_exit
tt_expect_eq "the quit after the cancelled write: exit code" 0 "$TT_EXIT"
tt_finish
