#!/usr/bin/env bash
# SIGKILL while typing, at random moments: the recovery file holds a whole
# version of the text, one of those typed, and none older than 2 seconds
# before the kill; never a torn one. The next start offers it, and Load gives
# exactly that text, which a quit then keeps in a rescue file beside it, the
# recovery file gone.
# Usage: test_recovery_kill.sh PATH/TO/wren-slate [RUNS]
#   RUNS (default 3, or $WREN_KILL_RUNS): how many kills.
. "$(dirname "$0")/lib.sh"
# Each start is to find what the session before left.
TT_KEEP_STATE=1

PROGRAM=$(realpath "${1:?usage: test_recovery_kill.sh PATH/TO/wren-slate [RUNS]}")
RUNS=${2:-${WREN_KILL_RUNS:-3}}
printf 'Night Owl BBS\r\n' >"$TT_DIR/Wrenslt.CFG"
now_ms() { date +%s%3N; }
word() { printf 'w%04d' "$1"; }

# The text part of a recovery or rescue file (up to 0x1A), its words on one
# line; and whether the file ends as a whole one does: 0x1A, the board
# directory, NUL.
text_of() { LC_ALL=C awk 'BEGIN { RS = "\032" } NR == 1 { printf "%s", $0 }' "$1" | tr '\r\n' '  ' | xargs; }
whole() { [[ "$(tail -c $((${#TT_DIR} + 2)) "$1" | od -An -c | tr -d ' \n')" == "032$(printf '%s' "$TT_DIR" | od -An -c | tr -d ' \n')\0" ]]; }

failures_before=0
loaded=0
for ((run = 1; run <= RUNS; run++)); do
  rm -rf "$TT_STATE" "$TT_WORK/seen" "$TT_WORK/killed_at"
  tt_start "$PROGRAM"
  tt_wait_screen_has "Load a Bulletin" || tt_finish
  tt_keys 1
  tt_wait_text 2 3 "┌─┬" || tt_finish
  # The kill comes at a random moment between 0.2 and 6 seconds from now,
  # while the words go on being typed, each once the one before is shown.
  delay=$(printf '%d.%03d' $((RANDOM % 6)) $((200 + RANDOM % 800)))
  (sleep "$delay" && kill -9 "$TT_PID" && now_ms >"$TT_WORK/killed_at") &
  killer=$!
  n=0
  while ! tt_program_exited && ((n < 600)); do
    n=$((n + 1))
    tt_raw "$(word "$n") "
    # Shown: the program has taken it. A word the kill cut off never shows.
    until tt_screen_has "$(word "$n")"; do
      tt_program_exited && break 2
      sleep 0.02
    done
    echo "$n $(now_ms)" >>"$TT_WORK/seen"
  done
  wait "$killer"
  tt_wait_exit
  killed_at=$(<"$TT_WORK/killed_at")
  # Every word shown by 2 seconds before the kill must be kept.
  must=0
  while read -r i at; do ((at <= killed_at - 2000)) && must=$i; done <"$TT_WORK/seen"
  shown=$(tail -n 1 "$TT_WORK/seen" | cut -d' ' -f1)
  files=("$TT_STATE"/RECOVERY-*.BUL)
  if [[ ! -e "${files[0]}" ]]; then
    tt_expect_eq "run $run: no file only when nothing was due" 0 "$must"
    continue
  fi
  tt_expect_eq "run $run: one recovery file" 1 "${#files[@]}"
  file=${files[0]}
  text=$(text_of "$file")
  # The text as it stood at some moment: what was typed up to some byte (a
  # word's bytes may come in two reads), never a mix of two versions.
  typed=""
  for ((i = 1; i <= shown + 1; i++)); do typed+="${typed:+ }$(word "$i")"; done
  [[ "$typed" == "$text"* ]] || tt_fail "run $run: not a version of the text typed: [${text: -80}]"
  words=($text)
  kept=${#words[@]}
  ((kept > 0)) && [[ "${words[kept - 1]}" != "$(word "$kept")" ]] && kept=$((kept - 1))
  whole "$file" || tt_fail "run $run: the file does not end with its board directory"
  ((kept >= must)) || tt_fail "run $run: $kept words kept, but $must were shown 2 s before the kill"
  ((kept <= shown)) || tt_fail "run $run: $kept words kept, only $shown shown"
  tt_pass "run $run: a whole version of the text, $kept words of $shown shown"

  # The first run with a file and every tenth: the next start offers it,
  # and Load gives it.
  if ((loaded == 0 || run % 10 == 0)) && ((kept > 0)); then
    loaded=1
    tt_start "$PROGRAM"
    tt_wait_screen_has "Unsaved text found" || tt_finish
    tt_expect_eq "run $run: the offer names the board directory" 0 "$(tt_screen_has "$TT_DIR"; echo $?)"
    tt_keys l
    tt_wait_screen_has "Recovered text" || tt_finish
    tt_wait_screen_has "$(word 1)" || tt_finish
    tt_keys F10
    tt_wait_screen_has "Load a Bulletin" || tt_finish
    tt_keys q
    tt_wait_exit
    tt_expect_eq "run $run: quit exit code" 0 "$TT_EXIT"
    # The quit keeps the bulletin as loaded: exactly the recovered text.
    tt_expect_eq "run $run: the rescue file holds the text" "$text" "$(text_of "$TT_STATE/RESCUE.BUL")"
    whole "$TT_STATE/RESCUE.BUL" || tt_fail "run $run: the rescue file does not end with its board directory"
    tt_expect_eq "run $run: the recovery file is gone" "RESCUE.BUL" "$(ls -A "$TT_STATE")"
  fi
  failures=$([[ -f "$TT_WORK/failures" ]] && wc -l <"$TT_WORK/failures" || echo 0)
  ((failures > failures_before)) && tail -n 3 "$TT_WORK/seen" >&2 && echo "killed at $killed_at" >&2
  failures_before=$failures
done
tt_finish
