#!/usr/bin/env bash
# Load in a real terminal: the chooser lists the files, a mask filters them,
# a typed name loads its file, the editor shows the text re-wrapped, and Save
# writes the re-wrapped lines to a new .BUL.
set -euo pipefail

program=$(realpath "${1:?usage: test_load.sh path/to/wren-slate}")
command -v tmux >/dev/null || exit 77

work=$(mktemp -d)
socket="wren-load-$$"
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
# Row $1 (1-based) of the screen.
row() { screen_text | sed -n "${1}p"; }
# $3 screen cells of row $1 from column $2, counted in characters.
cells() {
  screen_text | python3 -c 'import sys
rows = sys.stdin.read().split("\n")
r, c, n = (int(a) for a in sys.argv[1:])
print(rows[r - 1].ljust(80)[c - 1:c - 1 + n])' "$@"
}

# Waits until the screen holds $1, for up to five seconds.
wait_for() {
  local i
  for ((i = 0; i < 100; i++)); do
    screen_text | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  fail "never saw: $1"
}

keys() { tmux -L "$socket" send-keys "$@"; }

# The fixture: a paragraph split over three lines that the editor joins, an
# empty line, and a second paragraph; other files the mask leaves out.
printf 'Hello \r\nWorld of \r\ntext\r\n\r\nSecond para\r\n' >"$work/FIX.BUL"
printf 'other\r\n' >"$work/OTHER.BUL"
printf 'not a bulletin\r\n' >"$work/notes.txt"
mkdir "$work/archive"

tmux -u -L "$socket" new-session -d -x 80 -y 25 -c "$work" "$program"
wait_for "Load a Bulletin"

keys 2
wait_for " Choose a file "
[[ $(row 3) == *"┌"*" Choose a file "*"┐"* ]] || fail "chooser title row"
[[ $(cells 3 18 1) == "┌" ]] || fail "chooser not at column 18"
wait_for "FIX.BUL"
[[ $(cells 7 21 13) == "FIX.BUL      " ]] || fail "first file not on row 7"
[[ $(cells 9 21 13) == "OTHER.BUL    " ]] || fail "files not in name order"
[[ $(cells 7 36 4) == "[..]" ]] || fail "no parent entry"
[[ $(cells 8 36 9) == "[archive]" ]] || fail "no subdirectory entry"

# A mask keeps the chooser open with only the matching files.
keys BSpace BSpace BSpace
keys -l '*.BUL'
keys Enter
wait_for "OTHER.BUL"
[[ $(cells 9 21 13) == "             " ]] || fail "mask did not filter notes.txt"

# A typed name loads it; the editor shows the paragraph joined.
keys BSpace BSpace BSpace BSpace BSpace
keys -l 'FIX.BUL'
keys Enter
wait_for "Hello World of text"
[[ $(cells 6 9 19) == "Hello World of text" ]] || fail "editor line 1"
[[ $(cells 8 9 11) == "Second para" ]] || fail "editor line 3"
keys F10
wait_for "Load a Bulletin"

keys 5
wait_for "Save As"
keys -l 'NEWOUT'
keys F10
for ((i = 0; i < 100; i++)); do
  [[ -e "$work/NEWOUT.BUL" ]] && break
  sleep 0.05
done
[[ -e "$work/NEWOUT.BUL" ]] || fail "NEWOUT.BUL not written"
sleep 0.2

expected=$'Hello World of text\r\n\r\nSecond para\r\n'
actual=$(cat "$work/NEWOUT.BUL"; echo x)
[[ ${actual%x} == "$expected" ]] || fail "NEWOUT.BUL holds: $(od -c "$work/NEWOUT.BUL" | head)"
cmp -s "$work/FIX.BUL" <(printf 'Hello \r\nWorld of \r\ntext\r\n\r\nSecond para\r\n') ||
  fail "the loaded file changed"

# A directory typed in the name box cannot be read: the error window says
# so, the menu comes back and the bulletin is as it was.
keys 2
wait_for " Choose a file "
keys BSpace BSpace BSpace
keys -l 'archive'
keys Enter
wait_for "Could not open archive"
keys Enter
wait_for "Load a Bulletin"
keys 3
wait_for "Hello World of text"
[[ $(cells 8 9 11) == "Second para" ]] || fail "bulletin changed by the failed Load"
keys F10
wait_for "Load a Bulletin"

# A file of control bytes is read by the same rules; the terminal shows
# their code page 437 glyphs and never obeys them.
printf 'A\033[2JB\007C\033]0;x\007\r\n' >"$work/BIN.DAT"
keys 2
wait_for " Choose a file "
keys BSpace BSpace BSpace
keys -l 'BIN.DAT'
keys Enter
wait_for "A←[2JB•C←]0;x•"
[[ $(cells 6 9 14) == "A←[2JB•C←]0;x•" ]] || fail "control bytes not shown as glyphs"
[[ $(cells 2 3 3) == "┌─┬" ]] || fail "the editor frame was disturbed"
keys F10
wait_for "Load a Bulletin"

keys q
echo "ok"
