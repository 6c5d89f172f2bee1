#!/usr/bin/env bash
# The program inside GNU screen (itself in a tmux pane), which keeps no left
# and right margins, erases in its own way and has tab stops of its own:
# after prose typed past the field's bottom (the field scrolls some twenty
# times) and after scrolling back with Up and PgUp, every cell and colour is
# what a full repaint (Ctrl+L) of the same screen shows. Once with screen's
# own terminal type and once with TERM=xterm-256color set inside it, as a
# screenrc often does (the description then has REP, bce, ECH and the
# margins question, which screen does not answer).
. "$(dirname "$0")/lib.sh"

if ! command -v screen >/dev/null 2>&1; then
  echo "SKIP: GNU screen is not installed"
  exit 77
fi
PROGRAM=$(realpath "$1")
printf 'Night Owl BBS\r\n' >"$TT_DIR/Wrenslt.CFG"
cat >"$TT_WORK/screenrc" <<'EOF'
startup_message off
hardstatus off
EOF
prose=$(tr '\n' ' ' <"$(dirname "$0")/../../bench/prose.txt" | cut -c1-1500)
last_word=$(awk '{print $NF}' <<<"$prose")

expect_full_repaint() {  # what
  local before after
  before=$(tt_settled)
  tt_key_taken C-l
  after=$(tt_settled)
  if [[ "$before" == "$after" ]]; then
    tt_pass "$1: the screen is what a full repaint shows"
  else
    tt_fail "$1: the screen differs from a full repaint"
    diff <(printf '%s\n' "$before") <(printf '%s\n' "$after") | head -12 | cat -v >&2
  fi
}

for term in "" xterm-256color; do
  what=${term:-screen}
  tt_outer kill-server >/dev/null 2>&1
  tt_start screen -c "$TT_WORK/screenrc" -S "wren-$$" -q \
    env -u TMUX ${term:+TERM=$term} "$PROGRAM"
  tt_wait_text 7 30 "Wren-Slate v1.00.g" || tt_finish
  tt_keys 1
  tt_wait_text 2 3 "┌─┬" || tt_finish
  tt_raw "$prose"
  tt_wait_for "$what: the prose typed to its end" tt_screen_has "$last_word" || tt_finish
  expect_full_repaint "$what, typed"
  for _ in $(seq 1 20); do tt_keys Up; done
  tt_keys PgUp
  expect_full_repaint "$what, scrolled back"
  tt_keys F10
  tt_wait_text 7 30 "Wren-Slate v1.00.g" || tt_finish
  tt_keys q
  tt_wait_exit
  tt_expect_eq "$what: exit code" 0 "$TT_EXIT"
done
tt_finish
