#!/usr/bin/env bash
# kill -9 in the middle of a Save, in a real pane: the program is held at the
# rename that would put its new NEWS.BUL in place, its temporary file
# (.wren-slate-XXXXXXXX.tmp) made and the rename not yet done, and killed
# there with SIGKILL from outside. The old file is untouched and the
# temporary file is left. A second run's Save of the same file removes it,
# and the file holds the second run's text.
#
# The hold is strace's: at the program's first rename(2) the call is not made
# (it fails, unseen) and the program stops itself with SIGSTOP before it runs
# another instruction. A Save renames with rename(2); the recovery copy in the
# state directory, written at any moment while typing goes on, renames with
# renameat(2), which is not held.
# Usage: test_save_killed.sh PATH/TO/wren-slate
. "$(dirname "$0")/lib.sh"
tt_need_strace
PROGRAM=$(realpath "${1:?usage: test_save_killed.sh PATH/TO/wren-slate}")
printf 'Night Owl BBS\r\n' >"$TT_DIR/Wrenslt.CFG"
printf 'The old bulletin\r\n' >"$TT_DIR/NEWS.BUL"
cp "$TT_DIR/NEWS.BUL" "$TT_WORK/old.bul"
TRACE=$TT_WORK/trace

# The temporary files of a Save in the board directory.
temporaries() { (cd "$TT_DIR" && compgen -G '.wren-slate-*.tmp' | tr '\n' ' '); }
# Whether the process PID is stopped (by a signal, or for its tracer).
stopped() {
  local stat
  stat=$(<"/proc/$1/stat") 2>/dev/null || return 1
  stat=${stat##*) }
  [[ ${stat%% *} == [Tt] ]]
}
held() { stopped "$1" && [[ -n "$(temporaries)" ]]; }

# From the main menu: New, TEXT typed, then Save As NEWS.
save_new_bulletin() {
  tt_edit_new "$1"
  tt_keys F10
  tt_wait_screen_has "Load a Bulletin" || tt_finish
  tt_save_as NEWS
}

tt_start strace -o "$TRACE" -e trace=rename -e inject=rename:error=EIO:signal=STOP:when=1 \
  "$PROGRAM"
tt_wait_screen_has "Load a Bulletin" || tt_finish
save_new_bulletin "Killed while saved"
pid=$(tt_program_pid) || { tt_fail "no program in the pane"; tt_finish; }
tt_wait_for "the Save to stop at its rename, its temporary file made" held "$pid" || tt_finish
left=$(temporaries)
kill -KILL "$pid"
tt_wait_exit
tt_expect_eq "the program was killed" 137 "$TT_EXIT"
tt_expect_eq "the call held was the Save's rename" 1 \
  "$(grep -c '^rename("\.wren-slate-[0-9a-f]\{8\}\.tmp", "NEWS\.BUL") = -1 EIO .*(INJECTED)' "$TRACE")"
tt_expect_eq "the old file is untouched" 0 "$(cmp -s "$TT_WORK/old.bul" "$TT_DIR/NEWS.BUL"; echo $?)"
tt_expect_eq "the killed Save left its temporary file" "$left" "$(temporaries)"
[[ "$left" =~ ^\.wren-slate-[0-9a-f]{8}\.tmp\ $ ]] || tt_fail "one temporary file of ours: [$left]"

# The next run, not traced: its Save of the same file clears it away.
tt_start "$PROGRAM"
tt_wait_screen_has "Load a Bulletin" || tt_finish
save_new_bulletin "Saved by the next run"
tt_wait_screen_has "Load a Bulletin" || tt_finish
tt_expect_eq "the file holds the second run's text" "Saved by the next run" \
  "$(tr -d '\r\n' <"$TT_DIR/NEWS.BUL")"
tt_expect_eq "the temporary file is gone" "" "$(temporaries)"
tt_expect_eq "the board directory holds the bulletin and the configuration" "NEWS.BUL Wrenslt.CFG" \
  "$(cd "$TT_DIR" && ls -A | tr '\n' ' ' | sed 's/ $//')"
tt_keys q
tt_wait_exit
tt_expect_eq "exit code" 0 "$TT_EXIT"
tt_finish
