#!/usr/bin/env bash
# Under a file-size limit (ulimit -f in the pane's shell) a Save that would
# pass it fails with 101, as one to a full disk does, but is named as the
# limit: the error window says so, the program goes on with the bulletin
# kept, the old file is intact and no temporary file is left. --generate
# under the same limit prints its run-time error and exits 101.
# Usage: test_file_size_limit.sh PATH/TO/wren-slate
. "$(dirname "$0")/lib.sh"
# Rescue files in the board directory and the other old places, as where the
# private state directory cannot be used (test_rescue_private.sh has it).
export XDG_STATE_HOME=/dev/null

PROGRAM=$(realpath "${1:?usage: test_file_size_limit.sh PATH/TO/wren-slate}")
printf 'Night Owl BBS\r\n' >"$TT_DIR/Wrenslt.CFG"
# 97 lines of 52 characters: 5238 bytes, more than twice the limit of 2 KiB.
for i in $(seq -w 1 97); do
  printf 'Line%s-abcdefghijklmnopqrstuvwxyz-abcdefghijklmnopqr\r\n' "$i"
done >"$TT_DIR/NEWS.BUL"
OLD="$TT_WORK/NEWS.BUL.old"
cp "$TT_DIR/NEWS.BUL" "$OLD"
ERR="$TT_WORK/stderr"

names() { (cd "$TT_DIR" && ls -A | tr '\n' ' '); }

tt_start bash -c 'ulimit -f 2 && exec "$0" 2>"$1"' "$PROGRAM" "$ERR"
tt_wait_screen_has "Load a Bulletin" || tt_finish

# Load NEWS.BUL and change its first line.
tt_keys 2
tt_wait_text 3 33 " Choose a file " || tt_finish
tt_keys BSpace BSpace BSpace
tt_raw NEWS.BUL
tt_keys Enter
tt_wait_text 6 9 "Line01-" || tt_finish
tt_keys Home  # the editor overwrites
tt_raw "Changed "
tt_wait_text 6 9 "Changed bcdefghij" || tt_finish
tt_keys F10
tt_wait_screen_has "Load a Bulletin" || tt_finish

# Save it under its name: the write passes the limit.
tt_save_as NEWS
tt_wait_screen_has "Error 101: File too large for this process's limit (ulimit -f)" || tt_finish
tt_expect_eq "the window names the file" 0 "$(tt_screen_has "Could not write NEWS.BUL"; echo $?)"
tt_expect_eq "the program goes on" 0 "$(kill -0 "$TT_PID" 2>/dev/null; echo $?)"
tt_expect_eq "the old file is intact" 0 "$(cmp -s "$OLD" "$TT_DIR/NEWS.BUL"; echo $?)"
tt_expect_eq "no temporary file is left" "NEWS.BUL Wrenslt.CFG " "$(names)"

# The bulletin is kept: the editor shows the change.
tt_keys Space
tt_wait_screen_has "Load a Bulletin" || tt_finish
tt_keys 3
tt_wait_text 6 9 "Changed bcdefghij" || tt_finish
tt_keys F10
tt_wait_screen_has "Load a Bulletin" || tt_finish
tt_keys q
# The changed text is in no file, and the limit lets no rescue file take it
# anywhere: a window says so, and only a second q quits, with 1.
tt_wait_screen_has "The unsaved bulletin could not be kept." || tt_finish
tt_expect_eq "the program goes on" 0 "$(kill -0 "$TT_PID" 2>/dev/null; echo $?)"
tt_expect_eq "the advice is the limit's, not a full disk's" "0 1" \
  "$(tt_screen_has "raise the limit (ulimit -f)"; echo $?) $(tt_screen_has "Make room there"; echo $?)"
tt_keys q
tt_wait_exit
tt_expect_eq "exit code after q" 1 "$TT_EXIT"
tt_expect_terminal_restored
err=$(<"$ERR")
tt_expect_eq "the quit says the text could not be kept, and where it tried" \
  "wren-slate: the unsaved bulletin could not be written: error 101 (File too large for this process's limit (ulimit -f)) on $TT_DIR/RESCUE.BUL; tried $TT_DIR, " \
  "${err%%, [/$]*}, "
tt_expect_eq "/dev/shm was tried last" "/dev/shm" "${err##*, }"

# --generate under the same limit: NEWS.ASC would pass it.
tt_start bash -c 'ulimit -f 2 && exec "$0" --generate NEWS.BUL 2>"$1"' "$PROGRAM" "$ERR"
tt_wait_exit
tt_expect_eq "--generate exit code" 101 "$TT_EXIT"
tt_expect_eq "--generate's run-time error" "wren-slate: Runtime error 101 at 0001:0040." "$(head -n 1 "$ERR")"
tt_expect_eq "--generate names the file" "wren-slate: File too large for this process's limit (ulimit -f) (write): NEWS.ASC" "$(sed -n 2p "$ERR")"
tt_expect_eq "--generate leaves no file" "NEWS.BUL Wrenslt.CFG " "$(names)"

tt_finish
