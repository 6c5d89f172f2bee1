#!/bin/bash
# A full file system (a small tmpfs, no block left) holds the current
# directory, $HOME and $TMPDIR, and /dev/shm is full too (a tmpfs of its own
# in a mount namespace of the program's): Save fails with 101; the quit
# finds no place for the text, says so in a window and goes on. Once room is
# made, the next quit keeps the text. With no room, only a second q in the
# window quits, with 1. Needs root (for the mounts).
set -u
. "$(dirname "$0")/lib.sh"
# Rescue files in the board directory and the other old places, as where the
# private state directory cannot be used (test_rescue_private.sh has it).
export XDG_STATE_HOME=/dev/null
[[ $(id -u) -eq 0 ]] || { echo "SKIP: needs root"; exit 77; }
command -v unshare >/dev/null || { echo "SKIP: unshare is not installed"; exit 77; }
unshare -m true 2>/dev/null || { echo "SKIP: no mount namespaces here"; exit 77; }

program=$(realpath "${1:?usage: test_full_disk_quit.sh /path/to/wren-slate}")
err=$TT_WORK/stderr
mount -t tmpfs -o size=64k,mode=0755 tmpfs "$TT_DIR" || { echo "SKIP: cannot mount a tmpfs"; exit 77; }
tt_on_exit 'umount -l "$TT_DIR"'
printf 'Night Owl BBS\r\n' >"$TT_DIR/Wrenslt.CFG"
mkdir "$TT_DIR/home" "$TT_DIR/tmp"

fill() { head -c 1M /dev/zero >"$TT_DIR/FILL" 2>/dev/null; }

start() {
  fill
  : >"$err"
  tt_start unshare -m bash -c '
    mount -t tmpfs -o size=4k tmpfs /dev/shm && head -c 1M /dev/zero >/dev/shm/FILL 2>/dev/null
    export HOME=$1/home TMPDIR=$1/tmp
    exec "$0" 2>"$2"' "$program" "$TT_DIR" "$err"
  tt_wait_screen_has "New Bulletin" || tt_finish
  tt_edit_new "Typed on a full disk"
  tt_keys F10
  tt_wait_screen_has "New Bulletin" || tt_finish
  tt_keys 5
  tt_wait_screen_has "Save As" || tt_finish
  tt_raw NEWS
  tt_keys F10
  tt_wait_screen_has "Error 101: Disk write error" || tt_finish
  tt_keys Space
  tt_wait_screen_has "New Bulletin" || tt_finish
  tt_keys q
  tt_wait_screen_has "The unsaved bulletin could not be kept." || tt_finish
  tt_expect_eq "the window names /dev/shm" 0 "$(tt_screen_has /dev/shm; echo $?)"
  tt_expect_eq "the program goes on" 0 "$(kill -0 "$TT_PID" 2>/dev/null; echo $?)"
}

# Any other key goes back; room made, the next quit keeps the text.
start
tt_keys Space
tt_wait_screen_has "New Bulletin" || tt_finish
rm "$TT_DIR/FILL"
tt_keys q
tt_wait_exit
tt_expect_eq "exit code once room was made" 0 "$TT_EXIT"
tt_expect_eq "the text is kept" $'Typed on a full disk\r' "$(tt_kept_text "$TT_DIR/RESCUE.BUL" 2>/dev/null)"
tt_expect_terminal_restored

# A second q in the window quits without the text.
rm -f "$TT_DIR/RESCUE.BUL"
start
tt_keys q
tt_wait_exit
tt_expect_eq "exit code after a second q" 1 "$TT_EXIT"
tt_expect_terminal_restored
tt_expect_eq "standard error says where it tried" 0 \
  "$(grep -q "could not be written: .*; tried $TT_DIR, $TT_DIR/home, $TT_DIR/tmp, /dev/shm\$" "$err"; echo $?)"
tt_finish
