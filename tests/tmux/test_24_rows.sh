#!/usr/bin/env bash
# An 80 x 24 terminal (tmux): the program shows the rows 2 to 25 of the
# screen it shows on 80 x 25, cell for cell and in the same colours, with the
# cursor on the same cell one row up, in the main menu, the editor, the Save
# dialog, the chooser, its help and an error window; mouse rows are the
# screen's (every step is reached by a click at the pane's row, one less
# than the screen's); the menu's window is not dragged above row 2 there,
# and goes onto row 1 on 25 rows; Ctrl+L
# and a resize to 25 rows and back paint it right; the farewell stands on
# row 1. The same walk runs first on 80 x 25 to record each screen.
# Usage: test_24_rows.sh PATH/TO/wren-slate
. "$(dirname "$0")/lib.sh"

PROGRAM=${1:?usage: test_24_rows.sh PATH/TO/wren-slate}
NAME="Hello from a small terminal"

# The pane's row that shows the screen's row $1.
at() { echo $(($1 - (25 - ${TT_ROWS:-25}))); }

# What the pane shows, each row under the screen's row number it shows: its
# text, then its colours (a space's without its foreground, which does not
# show), then the cursor ("hidden" or its cell on the screen).
screen_shot() {
  local height off text esc row col colours line
  height=$(tt_tmux display -p -t "$TT_SESSION" '#{pane_height}')
  off=$((25 - height))
  esc=$(tt_screen_escapes)
  mapfile -t text < <(tt_screen)
  for ((row = 1; row <= height; row++)); do
    line=${text[row - 1]}
    printf '%d %s\n' $((row + off)) "$line"
    mapfile -t colours < <(tt_row_colors "$esc" "$row" pad)
    printf '%d colours' $((row + off))
    for ((col = 0; col < 80; col++)); do
      if [[ "${line:col:1}" == " " ]]; then
        printf ' %s' "${colours[col]#* }"
      else
        printf ' %s' "${colours[col]// /:}"
      fi
    done
    echo
  done
  if [[ "$(tt_tmux display -p -t "$TT_SESSION" '#{cursor_flag}')" == 1 ]]; then
    tt_tmux display -p -t "$TT_SESSION" '#{cursor_x} #{cursor_y}' |
      { read -r x y && echo "cursor $((x + 1)),$((y + 1 + off))"; }
  else
    echo "cursor hidden"
  fi
}

# The recorded screen $1 as far as the pane shows it.
recorded() {
  local height
  height=$(tt_tmux display -p -t "$TT_SESSION" '#{pane_height}')
  awk -v first=$((26 - height)) '$1 == "cursor" || $1 >= first' "$TT_WORK/screen.$1"
}

shows_recorded() { [[ "$(screen_shot)" == "$(recorded "$1")" ]]; }

# Waits until the pane shows the recorded screen's rows.
expect_recorded() {  # name
  if tt_wait_for "the $1 screen on $(tt_tmux display -p '#{pane_height}') rows" shows_recorded "$1"; then
    tt_pass "the $1 screen on $(tt_tmux display -p '#{pane_height}') rows"
  else
    diff <(recorded "$1") <(screen_shot) | head -n 12 >&2
  fi
}

# On 80 x 25: records the screen once the program has drawn it. On 24 rows:
# waits for the recorded screen.
shot() {  # name
  if [[ -n "${TT_ROWS:-}" ]]; then
    expect_recorded "$1"
    return
  fi
  tt_settled screen_shot >"$TT_WORK/screen.$1"
}

walk() {
  rm -f "$TT_DIR/SMALL.BUL"
  tt_start "$PROGRAM"
  tt_wait_text "$(at 7)" 30 "Wren-Slate v1.00.g" || tt_finish
  shot menu

  # A click on New Bulletin opens the editor; a click in the text moves
  # the cursor.
  tt_click 30 "$(at 10)"
  tt_wait_text "$(at 2)" 3 "┌─┬" || tt_finish
  tt_raw "$NAME"
  tt_wait_text "$(at 6)" 9 "$NAME" || tt_finish
  tt_click 14 "$(at 6)"
  shot editor
  if [[ -n "${TT_ROWS:-}" ]]; then
    tt_tmux resize-window -t "$TT_SESSION" -x 80 -y 25
    tt_outer kill-server 2>/dev/null  # the watch comes back in the new size
    expect_recorded editor  # now all of it
    tt_tmux resize-window -t "$TT_SESSION" -x 80 -y 24
    tt_outer kill-server 2>/dev/null
    expect_recorded editor
  fi
  tt_keys F10
  tt_wait_text "$(at 7)" 30 "Wren-Slate v1.00.g" || tt_finish

  # Save: a name typed, a click on the Save button writes the file.
  tt_keys 5
  tt_wait_text "$(at 6)" 30 " Save Bulletin " || tt_finish
  tt_raw SMALL
  tt_wait_text "$(at 8)" 26 "SMALL" || tt_finish
  shot dialog
  tt_click 28 "$(at 12)"
  tt_wait_for "SMALL.BUL" test -s "$TT_DIR/SMALL.BUL" || tt_finish
  touch -d '2024-03-07 12:00' "$TT_DIR/SMALL.BUL"  # its details the same in both walks
  tt_wait_text "$(at 7)" 30 "Wren-Slate v1.00.g" || tt_finish

  # Load: the chooser, its help by a click on Help, an error window for a
  # name of no file, then a double click on SMALL.BUL loads it.
  tt_keys 2
  tt_wait_text "$(at 3)" 33 " Choose a file " || tt_finish
  tt_wait_text "$(at 7)" 21 "SMALL.BUL" || tt_finish
  shot chooser
  tt_click 54 "$(at 11)"
  tt_wait_screen_has " File Load Help " || tt_finish
  shot help
  tt_keys Escape
  tt_wait_text "$(at 7)" 21 "SMALL.BUL" || tt_finish
  tt_keys BSpace BSpace BSpace
  tt_raw NONE.BUL
  tt_keys Enter
  tt_wait_screen_has "Error 2: File not found" || tt_finish
  shot error
  tt_keys x
  tt_wait_text "$(at 7)" 30 "Wren-Slate v1.00.g" || tt_finish
  tt_keys 2
  tt_wait_text "$(at 7)" 21 "SMALL.BUL" || tt_finish
  tt_click 22 "$(at 7)"
  tt_click 22 "$(at 7)"
  tt_wait_text "$(at 6)" 9 "$NAME" || tt_finish
  shot loaded
  tt_keys F10
  tt_wait_text "$(at 7)" 30 "Wren-Slate v1.00.g" || tt_finish

  # The menu's window dragged by its title bar to the screen's row 2, on
  # 24 rows the pane's top row: the same screen on both.
  tt_mouse_press 30 "$(at 6)"
  tt_mouse_drag 31 3
  tt_mouse_drag 31 "$(at 2)"
  tt_mouse_release 31 "$(at 2)"
  tt_wait_text "$(at 3)" 31 "Wren-Slate v1.00.g" || tt_finish
  shot dragged

  # Bytes written straight to the terminal spoil the screen; Ctrl+L paints
  # it anew.
  printf '\033[Hstray bytes\r\n\n' >"$(tt_tmux display -p -t "$TT_SESSION" '#{pane_tty}')"
  tt_wait_screen_has "stray bytes" || tt_finish
  tt_keys C-l
  expect_recorded dragged

  # Past the top, and 4 columns right: on 24 rows the pointer stays on the
  # pane's top row, which is the screen's row 2, and so does the window; on
  # 25 rows the window goes onto row 1. Either way its title is on the
  # pane's row 2.
  tt_mouse_press 31 "$(at 2)"
  tt_mouse_drag 35 1
  tt_mouse_release 35 1
  tt_wait_text 2 35 "Wren-Slate v1.00.g" || tt_finish
}

printf 'Night Owl BBS\r\n' >"$TT_DIR/Wrenslt.CFG"
walk
TT_ROWS=24 walk

# The farewell on the terminal's row 1, the rest blank.
tt_keys Escape
tt_wait_text 1 1 "Thanks for using Wren-Slate v1.00.g" || tt_finish
others=""
for row in $(seq 2 24); do
  [[ "$(tt_row "$row")" == "$(printf '%80s' '')" ]] || others+=" $row"
done
tt_expect_eq "rows 2 to 24 blank after the farewell" "" "$others"
tt_wait_exit
tt_expect_eq "exit code" 0 "$TT_EXIT"
tt_expect_terminal_restored
tt_finish
