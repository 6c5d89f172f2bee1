#!/bin/bash
# Two --generate runs rewriting the same file in place at once (NEWS.ASC of
# two boards, one file under two names): the first is slowed down at every
# write (strace), the second starts meanwhile. The second waits for the
# first and then writes; the file ends as one version whole, never a mix.
# (No terminal here; lib.sh gives the checks and the temporary directory.)
set -u
. "$(dirname "$0")/lib.sh"
tt_need_strace
program=$(realpath "${1:?usage: test_two_writers.sh /path/to/wren-slate}")
cd "$TT_DIR" || exit 1
mkdir long short
printf 'Long Board\r\n' >long/Wrenslt.CFG
printf 'Short Board\r\n' >short/Wrenslt.CFG
for i in $(seq 1 60); do printf 'line %02d of the long bulletin, to be written slowly\r\n' "$i"; done >long/NEWS.BUL
printf 'Short\r\n' >short/NEWS.BUL
(cd long && "$program" --generate NEWS.BUL && cp NEWS.ASC ../long.asc)
(cd short && "$program" --generate NEWS.BUL && cp NEWS.ASC ../short.asc)

for order in long-first short-first; do
  first=${order%-first}
  second=long
  [[ $first == long ]] && second=short
  # The file as it stands differs from what either writes, so both write
  # (an unchanged file is left alone).
  sed 's/line 01/LINE 01/' long.asc >long/NEWS.ASC
  rm -f short/NEWS.ASC
  ln long/NEWS.ASC short/NEWS.ASC
  (cd "$first" && exec strace -f -o /dev/null -e trace=pwrite64,write \
    -e inject=pwrite64:delay_exit=1000000 "$program" --generate NEWS.BUL) &
  slow=$!
  tt_on_exit "kill $slow 2>/dev/null"
  # The second starts once the first holds the file's lock.
  inode=$(stat -c %i long/NEWS.ASC)
  tt_wait_for "the first writer's lock" eval 'grep -q "OFDLCK.*:$inode " /proc/locks' || tt_finish
  (cd "$second" && exec "$program" --generate NEWS.BUL)
  fast_status=$?
  wait "$slow"
  slow_status=$?
  tt_expect_eq "$order: the slowed writer succeeds" 0 "$slow_status"
  tt_expect_eq "$order: the second writer waits and succeeds" 0 "$fast_status"
  tt_expect_eq "$order: both names are one file" 0 "$(cmp -s long/NEWS.ASC short/NEWS.ASC; echo $?)"
  tt_expect_eq "$order: the file is the second writer's, whole" 0 \
    "$(cmp -s long/NEWS.ASC "$second.asc"; echo $?)"
done
tt_finish
