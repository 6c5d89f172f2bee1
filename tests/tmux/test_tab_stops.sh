#!/usr/bin/env bash
# The tab stops of the terminal after the program: where the field scrolled
# on a terminal without side margins, the program set tab stops of its own
# at the striped columns; when it ends (quit, an ending signal, a crash)
# and when it is stopped with Ctrl+Z, the shell finds the usual stops every
# 8 columns again. The pane's shell shows it: printf of TAB-separated
# letters lands them at columns 1, 9, 17.
# Usage: test_tab_stops.sh PATH/TO/wren-slate
. "$(dirname "$0")/lib.sh"

PROGRAM=$(realpath "${1:?usage: test_tab_stops.sh PATH/TO/wren-slate}")
printf 'Night Owl BBS\r\n' >"$TT_DIR/Wrenslt.CFG"
TABBED="a       b       c"

# Types lines past the field's bottom, so that it scrolls a line at a time.
# Each line is one word of its own (a line that starts with a word and a
# space would be wrapped back on to the line above, and lines that differ
# in a digit or two are cheaper redrawn than scrolled).
LETTERS=abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789
LETTERS=$LETTERS$LETTERS
line_text() { printf '%s' "${LETTERS:$1:40}"; }
type_past_the_bottom() {  # last-line
  tt_edit_new "first line"
  local line
  for ((line = 2; line <= $1; line++)); do
    tt_keys Enter
    tt_raw "$(line_text "$line")"
  done
  tt_wait_text 21 9 "$(line_text "$1")" || tt_finish
}

# The program in a shell that prints the letters after it, on the pane's
# last row: after a quit, an ending signal and a crash. Killed, it can
# restore nothing: that the letters stand apart then shows that it did set
# stops of its own.
# A sanitizer build would report the crash as a fault of its own.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}handle_segv=0
export UBSAN_OPTIONS=${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}handle_segv=0
for way in quit signal crash kill; do
  for term in xterm-256color tmux-256color; do
    TT_TERM=$term tt_start bash -c 'ulimit -c 0; "$0"; printf "\033[25H\na\tb\tc"; exec sleep 100000' "$PROGRAM"
    tt_wait_screen_has "New Bulletin" || tt_finish
    type_past_the_bottom 20
    case $way in
      quit)
        tt_keys F10
        tt_wait_screen_has "Quit" || tt_finish
        tt_keys q
        ;;
      signal) kill -s TERM "$(pgrep -P "$TT_PID")" ;;
      crash) kill -s SEGV "$(pgrep -P "$TT_PID")" ;;
      kill) kill -s KILL "$(pgrep -P "$TT_PID")" ;;
    esac
    if [[ $way == kill ]]; then
      tt_wait_for "the letters" eval '[[ "$(tt_row 25)" == a* ]]' || tt_finish
      if [[ "$(tt_row 25)" == "$TABBED"* ]]; then
        tt_fail "$term: the program set no tab stops of its own"
      else
        tt_pass "$term: killed, it leaves its own tab stops"
      fi
    elif tt_wait_text 25 1 "$TABBED"; then
      tt_pass "$term, $way: the usual tab stops are back"
    fi
  done
done

# Stopped with Ctrl+Z from an interactive shell: the shell finds the usual
# stops. Brought back with fg, the program sets its own anew (the shell's
# are not its own), so that the field scrolled again shows what a full
# repaint shows; quit, the usual stops are back again.
printf "PS1='\$ '\n" >"$TT_WORK/bashrc"
TT_TERM=tmux-256color tt_start bash --noprofile --rcfile "$TT_WORK/bashrc" -i
SHELL_PID=$TT_PID
tt_wait_text 1 1 '$ ' || tt_finish
tt_raw "\"$PROGRAM\""
tt_keys Enter
tt_wait_screen_has "New Bulletin" || tt_finish
type_past_the_bottom 20
tt_keys C-z
tt_wait_screen_has "Stopped" || tt_finish
tt_raw 'clear; printf "a\tb\tc\n"'
tt_keys Enter
tt_wait_text 1 1 "$TABBED" || tt_fail "after Ctrl+Z the letters stand at [$(tt_row 1)]"
tt_raw 'fg'
tt_keys Enter
tt_wait_text 21 9 "$(line_text 20)" || tt_finish
for ((line = 21; line <= 24; line++)); do
  tt_keys Enter
  tt_raw "$(line_text "$line")"
done
tt_wait_text 21 9 "$(line_text 24)" || tt_finish
before=$(tt_settled)
printf '\033[0m\033[H\033[2J' >"$(tt_tmux display -p -t "$TT_SESSION" '#{pane_tty}')"
kill -s WINCH "$(pgrep -P "$SHELL_PID")"
if tt_wait_for "a full repaint" eval '[[ "$(tt_screen_escapes)" == "$before" ]]'; then
  tt_pass "after fg the scrolled field shows what a full repaint shows"
else
  diff <(printf '%s\n' "$before") <(tt_screen_escapes) | head -12 >&2
fi
tt_keys F10
tt_wait_screen_has "Quit" || tt_finish
tt_keys q
tt_wait_for "the prompt" eval 'tt_screen | grep -q "^\$ "' || tt_finish
tt_raw 'clear; printf "a\tb\tc\n"'
tt_keys Enter
tt_wait_text 1 1 "$TABBED" || tt_fail "after fg and quit the letters stand at [$(tt_row 1)]"

tt_finish
