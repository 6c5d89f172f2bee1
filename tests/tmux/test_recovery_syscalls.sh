#!/usr/bin/env bash
# Under strace: each write of the recovery file is a new file, its bytes
# written and its data synced, then renamed over the old one, then the
# directory synced, in that order, so that no kill leaves a torn copy. A burst
# of typing is one write, not one per key; Save empties the file and a clean
# quit removes it.
# Usage: test_recovery_syscalls.sh PATH/TO/wren-slate
. "$(dirname "$0")/lib.sh"
tt_need_strace
PROGRAM=$(realpath "${1:?usage: test_recovery_syscalls.sh PATH/TO/wren-slate}")
printf 'Night Owl BBS\r\n' >"$TT_DIR/Wrenslt.CFG"
TRACE=$TT_WORK/trace

recovery() { local f=("$TT_STATE"/RECOVERY-*.BUL); [[ -e "${f[0]}" ]] && cat "${f[0]}"; }
has_text() { recovery | grep -qF "$1"; }
is_empty() { local f=("$TT_STATE"/RECOVERY-*.BUL); [[ -e "${f[0]}" && ! -s "${f[0]}" ]]; }

# A trace for each thread (TRACE.TID): the copies are written on a thread of
# their own, and each thread's calls stay in their order.
tt_start strace -ff -o "$TRACE" -y -e trace=openat,write,fdatasync,fsync,rename,renameat,renameat2,poll \
  "$PROGRAM"
tt_wait_screen_has "Load a Bulletin" || tt_finish
tt_edit_new "First words"
PID=$(tt_program_pid)
tt_wait_for "the first copy" has_text "First words" || tt_finish
tt_raw " and more"
tt_wait_text 6 21 "and more" || tt_finish
tt_wait_for "the second copy" has_text "and more" || tt_finish
# Saved: the copy is emptied.
tt_keys F10
tt_wait_screen_has "Load a Bulletin" || tt_finish
tt_save_as NEWS
tt_wait_for "the emptied copy" is_empty || tt_finish
tt_wait_screen_has "Load a Bulletin" || tt_finish
tt_keys q
tt_wait_exit
tt_expect_eq "exit code" 0 "$TT_EXIT"
tt_expect_eq "a clean quit removes the recovery file" "" "$(ls -A "$TT_STATE")"

# One letter a call on the recovery file or its directory: O the new file
# opened, W a write to it, S its data synced, R the rename, D the directory
# synced; each thread's calls in turn.
calls=$(for trace in "$TRACE".*; do awk -v dir="$TT_STATE>" '
  /^openat\(.*\/?\.RECOVERY-[0-9A-F]*\.BUL\.tmp"/ && /O_CREAT/ { printf "O"; next }
  /^write\([0-9]+<.*\.RECOVERY-[0-9A-F]*\.BUL\.tmp>/ { printf "W"; next }
  /^fdatasync\([0-9]+<.*\.RECOVERY-[0-9A-F]*\.BUL\.tmp>/ { printf "S"; next }
  /^renameat2?\(.*"\.RECOVERY-[0-9A-F]*\.BUL\.tmp".*"RECOVERY-[0-9A-F]*\.BUL"/ { printf "R"; next }
  /^fsync\([0-9]+</ && index($0, dir) { printf "D"; next }
  /RECOVERY-/ { printf "?" }
' "$trace"; done)
tt_expect_eq "every write in order: new file, write, data sync, rename, directory sync" 0 \
  "$([[ "$calls" =~ ^(OW+SRD)+OSRD$ ]]; echo $?)"
writes=$(grep -o R <<<"$calls" | wc -l)
tt_expect_eq "two copies of the text and the emptied one, not one a key ($calls)" 3 "$writes"
# The wait for a key lasts until the copy is due, then writes it: one wait
# that runs out for each write, not a spin of them.
timeouts=$(cat "$TRACE".* | grep -c '^poll(.* = 0 (Timeout)')
tt_expect_eq "no more waits ran out than there were writes" 1 "$((timeouts <= writes))"
# None of it on the thread that takes the keys: typing never waits for a
# sync.
tt_expect_eq "the thread that takes the keys writes no copy" 0 \
  "$(grep -c -e '\.RECOVERY-' -e "^fsync([0-9]*<$TT_STATE>" "$TRACE.$PID")"
tt_finish
