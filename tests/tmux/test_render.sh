#!/usr/bin/env bash
# What the terminal shows after the renderer scrolled the field and repeated
# cells, for each terminal type inside tmux (xterm-256color, whose
# description has REP, bce and SU/SD; screen; tmux-256color): the editor is
# typed past the field's bottom, then scrolled with Up, Down, PgUp and the
# wheel; after each, every cell (character and colours) and the cursor must
# be what a full repaint of the same screen shows. Once more on a terminal
# larger than the screen.
#
# The pane is read through a second client (lib.sh's watch), so that cells
# that the terminal erased (in the background in effect) show their colours
# as on a real screen.
. "$(dirname "$0")/lib.sh"

printf 'Night Owl BBS\r\n' >"$TT_DIR/Wrenslt.CFG"

# The screen as the outer tmux shows it: every cell as its character and
# colours (the foreground of a space does not show and is left out), then
# the cursor.
shown() {
  tt_outer capture-pane -p -e -N -t watch | python3 -c '
import re, sys
fg, bg, bold = "39", "49", ""
for line in sys.stdin.read().split("\n"):
    cells = []
    for token in re.findall(r"\x1b\[([0-9;]*)m|(.)", line):
        if token[1] == "":
            for p in (token[0] or "0").split(";"):
                if p in ("", "0"): fg, bg, bold = "39", "49", ""
                elif p == "1": bold = "b"
                elif p == "22": bold = ""
                elif p.startswith(("3", "9")): fg = p
                elif p.startswith(("4", "10")): bg = p
            continue
        ch = token[1]
        cells.append(ch + bg + ("" if ch == " " else fg + bold))
    print(" ".join(cells))
'
  tt_outer display -p -t watch 'cursor #{cursor_x},#{cursor_y}'
}

# The screen now against a full repaint of it: the terminal is cleared
# behind the program's back, SIGWINCH makes it paint every cell anew, and
# the screen must come back exactly as it was.
expect_as_repainted() {  # what
  local before tty now deadline=$((SECONDS + TT_TIMEOUT))
  before=$(tt_settled shown)
  tty=$(tt_tmux display -p -t "$TT_SESSION" '#{pane_tty}')
  printf '\033[0m\033[H\033[2J' >"$tty"
  tt_signal WINCH
  while ((SECONDS < deadline)); do
    now=$(shown)
    if [[ "$now" == "$before" ]]; then
      tt_pass "$1: every cell as a full repaint shows it"
      return
    fi
    sleep 0.05
  done
  tt_fail "$1: the screen differs from a full repaint"
  diff <(printf '%s\n' "$before") <(printf '%s\n' "$now") | head -12 >&2
}

words="the board keeps its callers informed with short bulletins about file areas door games"

# TERM, and the terminal's size: a terminal larger than the screen shows it
# at the top left, the rest blank.
check_terminal() {  # program term cols rows
  local term=$2
  tt_log "--- TERM=$term, $3 x $4"
  TT_TERM=$term tt_start "$1"
  if (($3 != 80 || $4 != 25)); then
    tt_tmux set -g window-size manual >/dev/null
    tt_tmux resize-window -t "$TT_SESSION" -x "$3" -y "$4"
  fi
  TT_WATCH_SIZE="$3 $4" tt_watch || return
  tt_wait_screen_has "New Bulletin" || return
  expect_as_repainted "$term: the main menu"

  tt_keys 1
  tt_wait_text 2 3 "┌─┬" || return
  # 24 lines: the field of 16 rows scrolls eight times by one line.
  for ((line = 1; line <= 24; line++)); do
    tt_raw "$line ${words:0:$((line * 2 % 50 + 10))}"
    tt_keys Enter
  done
  tt_wait_text 21 9 "$(printf '%61s' '')" || return
  expect_as_repainted "$term: typed past the field's bottom"
  tt_keys Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up
  expect_as_repainted "$term: Up past the field's top"
  tt_keys Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down
  expect_as_repainted "$term: Down past the field's bottom"
  tt_keys PPage
  expect_as_repainted "$term: PgUp"
  for ((i = 0; i < 5; i++)); do tt_raw $'\e[<65;30;10M'; done
  expect_as_repainted "$term: the wheel down"
  for ((i = 0; i < 3; i++)); do tt_raw $'\e[<64;30;10M'; done
  expect_as_repainted "$term: the wheel up"
  tt_keys F10
  tt_wait_screen_has "New Bulletin" || return
  expect_as_repainted "$term: back to the menu"
  tt_keys q
  tt_wait_exit
  tt_expect_eq "$term: exit code" 0 "$TT_EXIT"
}

for term in xterm-256color screen tmux-256color; do
  check_terminal "$1" "$term" 80 25
done
check_terminal "$1" xterm-256color 100 30
tt_finish
