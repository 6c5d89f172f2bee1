#!/bin/bash
# --generate rewriting a file in place (one of two hard links), killed with
# SIGKILL at each step (strace injects the kill at the Nth call of each kind):
# afterwards the file holds its old or its new text whole, under both names,
# or a copy beside it holds the old text whole. Then the rewrite of a file
# far larger than the memory the process may have, which must be copied in
# constant memory. (No terminal here; lib.sh gives the checks and the
# temporary directory.)
set -u
. "$(dirname "$0")/lib.sh"
tt_need_strace
program=$(realpath "${1:?usage: test_kill_rewrite.sh /path/to/wren-slate}")
cd "$TT_DIR" || exit 1
printf 'Night Owl BBS\r\n' >Wrenslt.CFG

old_text() { for i in $(seq 1 60); do printf 'old line %02d: the earlier bulletin, long enough\r\n' "$i"; done; }
new_text() { printf 'New\r\n'; }
# The old .ASC: what --generate writes for the old text.
old_text >NEWS.BUL
"$program" --generate NEWS.BUL || tt_fail "generating the old files"
cp NEWS.ASC old.asc
new_text >NEWS.BUL
cp NEWS.BUL new.bul
"$program" --generate NEWS.BUL || tt_fail "generating the new files"
cp NEWS.ASC new.asc

# Every call of the in-place rewrite that changes a file.
calls=(pwrite64 ftruncate fsync unlink openat)
killed=0
for call in "${calls[@]}"; do
  for ((n = 1; n <= 12; n++)); do
    rm -f NEWS.* LINK.ASC .NEWS.* ./*.old
    cp old.asc NEWS.ASC
    ln NEWS.ASC LINK.ASC
    cp new.bul NEWS.BUL
    # The shell's report of the kill goes nowhere.
    status=$( {
      strace -f -o /dev/null -e trace="$call" -e inject="$call:signal=KILL:when=$n" \
        "$program" --generate NEWS.BUL
      echo $?
    } 2>/dev/null)
    [[ $status -eq 137 ]] && killed=$((killed + 1))
    what="killed at $call #$n (status $status)"
    if ! cmp -s NEWS.ASC LINK.ASC; then
      tt_fail "$what: the two names differ"
    fi
    copies=(.NEWS.ASC.*.old)
    if cmp -s NEWS.ASC old.asc || cmp -s NEWS.ASC new.asc; then
      :
    elif [[ -e "${copies[0]}" ]] && cmp -s "${copies[0]}" old.asc; then
      tt_log "ok: $what: the old text is whole in ${copies[0]}"
    else
      tt_fail "$what: neither the old nor the new text is whole anywhere"
    fi
    if [[ $status -eq 0 && -e "${copies[0]}" ]]; then
      tt_fail "$what: the copy stayed after a rewrite that succeeded"
    fi
  done
done
((killed > 10)) || tt_fail "only $killed runs were killed: the injection did not work"
tt_log "ok: $killed runs killed"

# Constant memory: an old file of 200 MB (sparse, so that the test is quick
# to set up) rewritten under a 64 MB address-space limit. A sanitizer's
# run-time library cannot start under such a limit.
if ! nm -C "$program" 2>/dev/null | grep -q __asan_init; then
  rm -f NEWS.ASC LINK.ASC ./.NEWS.*
  truncate -s 200M NEWS.ASC
  ln NEWS.ASC LINK.ASC
  (ulimit -v 65536 && exec "$program" --generate NEWS.BUL)
  tt_expect_eq "a 200 MB file rewritten in place under a 64 MB limit" 0 $?
  cmp -s NEWS.ASC new.asc && cmp -s LINK.ASC new.asc
  tt_expect_eq "both names hold the new text" 0 $?
  tt_expect_eq "no copy left" "" "$(ls -A | grep '\.old$')"
fi
tt_finish
