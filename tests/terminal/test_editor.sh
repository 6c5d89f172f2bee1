#!/usr/bin/env bash
# The editor in a real terminal: New, two typed paragraphs of which the first
# wraps, F10; Edit shows the same text on the same page; F10; Quit.
set -euo pipefail

program=$(realpath "${1:?usage: test_editor.sh path/to/wren-slate}")
command -v tmux >/dev/null || exit 77

work=$(mktemp -d)
socket="wren-editor-$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen:" >&2
  tmux -L "$socket" capture-pane -p >&2 || true
  exit 1
}

export LC_ALL=C.UTF-8
screen_text() { tmux -L "$socket" capture-pane -p; }
# $3 screen cells of row $1 from column $2, counted in characters.
cells() {
  screen_text | python3 -c 'import sys
rows = sys.stdin.read().split("\n")
r, c, n = (int(a) for a in sys.argv[1:])
print(rows[r - 1].ljust(80)[c - 1:c - 1 + n])' "$@"
}
cursor() { tmux -L "$socket" display-message -p '#{cursor_x},#{cursor_y}'; }

# Waits until the screen holds $1, for up to five seconds.
wait_for() {
  local i
  for ((i = 0; i < 100; i++)); do
    screen_text | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  fail "never saw: $1"
}
# Waits until row $1 from column $2 reads $3.
wait_cells() {
  local i
  for ((i = 0; i < 100; i++)); do
    [[ $(cells "$1" "$2" "${#3}") == "$3" ]] && return 0
    sleep 0.05
  done
  fail "row $1 column $2 never read: $3 (reads: $(cells "$1" "$2" "${#3}"))"
}

keys() { tmux -L "$socket" send-keys "$@"; }

line1="The quick brown fox jumps over the lazy dog and keeps on "
line2="running far away from home."
para2="Second paragraph here."
date_label="■▌ $(date +'%B %-d, %Y') ▐■"

# The editor's text, rows 6 to 9.
check_text() {
  wait_cells 6 9 "$line1    "
  wait_cells 7 9 "$line2 "
  [[ $(cells 8 9 61) == "$(printf '%61s' '')" ]] || fail "$1: row 8 not empty"
  wait_cells 9 9 "$para2 "
}

printf 'Night Owl BBS\r\n' >"$work/Wrenslt.CFG"
tmux -u -L "$socket" new-session -d -x 80 -y 25 -c "$work" "$program"
wait_for "New Bulletin"

keys 1
wait_cells 2 3 "┌─┬"
[[ $(cells 4 9 20) == "■▌ Night Owl BBS ▐■ " ]] || fail "title label"
[[ $(cells 4 $((72 - ${#date_label})) ${#date_label}) == "$date_label" ]] || fail "date label"
[[ $(cells 6 70 2) == "↑ " ]] || fail "scroll bar top"
[[ $(cells 7 70 1) == "◘" ]] || fail "elevator on row 7"
[[ $(cursor) == "8,5" ]] || fail "cursor not at column 9, row 6: $(cursor)"

keys -l "${line1}${line2}"
keys Enter Enter
keys -l "$para2"
check_text "typed"
[[ $(cursor) == "$((8 + ${#para2})),8" ]] || fail "cursor after typing: $(cursor)"
keys F10
wait_for "New Bulletin"

keys 3
wait_cells 2 3 "┌─┬"
check_text "edit again"
keys F10
wait_for "New Bulletin"

keys q
for ((i = 0; i < 100; i++)); do
  tmux -L "$socket" has-session 2>/dev/null || break
  sleep 0.05
done
tmux -L "$socket" has-session 2>/dev/null && fail "the program did not end on q"
echo "ok"
