#!/bin/bash
# The built program in a real terminal (tmux, 80 x 25): the desktop and the
# main menu as drawn, its keys and mouse, the farewell, the configuration
# file, and the terminal given back in its normal state on every way out.
# Usage: test_menu.sh PATH/TO/wren-slate
. "$(dirname "$0")/lib.sh"

PROGRAM=${1:?usage: test_menu.sh PATH/TO/wren-slate}

SHADE=$(printf '░%.0s' {1..80})
ITEM_ROWS=(10 11 12 13 14 16)
ITEM_TEXTS=(" 1   New Bulletin         " " 2   Load a Bulletin      " " 3   Edit Bulletin        "
  " 4   Generate ANSI/ASCII  " " 5   Save Bulletin        " " Q   Quit                 ")

start_at_menu() {
  tt_start "$PROGRAM"
  tt_wait_text 7 30 "Wren-Slate v1.00.g" || tt_finish
}

# The one item drawn highlighted, by its row: white on red, hot key yellow.
expect_highlight() {  # row
  local row
  for row in "${ITEM_ROWS[@]}"; do
    if ((row == $1)); then
      tt_expect_eq "row $row highlighted, hot key" "93 41" "$(tt_colors_at "$row" 27)"
      tt_expect_eq "row $row highlighted, text" "97 41" "$(tt_colors_at "$row" 30)"
    else
      tt_expect_eq "row $row not highlighted" "97 44" "$(tt_colors_at "$row" 30)"
    fi
  done
}

wait_highlight() {  # row
  tt_wait_for "row $1 highlighted" eval '[[ "$(tt_colors_at '"$1"' 30)" == "97 41" ]]'
  expect_highlight "$1"
}

expect_farewell() {
  tt_wait_text 1 1 "Thanks for using Wren-Slate v1.00.g" || return
  local blank
  blank=$(printf '%80s' '')
  tt_expect_eq "farewell alone on row 1" "Thanks for using Wren-Slate v1.00.g$(printf '%45s' '')" \
    "$(tt_row 1)"
  local row others=""
  for row in $(seq 2 25); do
    [[ "$(tt_row "$row")" == "$blank" ]] || others+=" $row"
  done
  tt_expect_eq "rows 2 to 25 blank after the farewell" "" "$others"
  tt_expect_eq "farewell in white on black" "97 40" "$(tt_colors_at 1 1)"
  tt_wait_exit
  tt_expect_eq "exit code after the farewell" 0 "$TT_EXIT"
  tt_expect_terminal_restored
}

# --- First run: the desktop, the menu, the configuration file -------------
start_at_menu
tt_expect_eq "desktop row 1" "$SHADE" "$(tt_row 1)"
tt_expect_eq "desktop row 24" "$SHADE" "$(tt_row 24)"
tt_expect_eq "status line" "$(printf '%27s' '')Written by Otto Brenvik$(printf '%30s' '')" "$(tt_row 25)"
tt_expect_eq "title bar top" "$(printf '▀%.0s' {1..35})" "$(tt_text_at 6 22 35)"
tt_expect_eq "title row" "        Wren-Slate v1.00.g         " "$(tt_text_at 7 22 35)"
tt_expect_eq "title bar bottom" "$(printf '_%.0s' {1..35})" "$(tt_text_at 8 22 35)"
for i in "${!ITEM_ROWS[@]}"; do
  row=${ITEM_ROWS[i]}
  tt_expect_eq "menu row $row" "   ${ITEM_TEXTS[i]}    " "$(tt_text_at "$row" 23 33)"
done
tt_expect_eq "blank menu row 9" "$(printf '%33s' '')" "$(tt_text_at 9 23 33)"
tt_expect_eq "blank menu row 15" "$(printf '%33s' '')" "$(tt_text_at 15 23 33)"
tt_expect_eq "shade right of the window" "░░" "$(tt_text_at 12 57 2)"
tt_expect_eq "shade below the window" "$(printf '░%.0s' {1..35})" "$(tt_text_at 18 24 35)"

tt_expect_eq "desktop colours" "97 40" "$(tt_colors_at 1 1)"
tt_expect_eq "title yellow on blue" "93 44" "$(tt_colors_at 7 30)"
tt_expect_eq "title bar light grey on blue" "37 44" "$(tt_colors_at 6 22)"
tt_expect_eq "shadow light grey on black" "37 40" "$(tt_colors_at 12 57)"
tt_expect_eq "shadow row 18" "37 40" "$(tt_colors_at 18 24)"
tt_expect_eq "status line magenta on blue" "35 44" "$(tt_colors_at 25 1)"
tt_expect_eq "status line end" "35 44" "$(tt_colors_at 25 80)"
tt_expect_eq "status text light cyan on blue" "96 44" "$(tt_colors_at 25 28)"
expect_highlight 10
tt_expect_eq "text cursor hidden in the menu" 0 "$(tt_tmux display -p '#{cursor_flag}')"

tt_expect_eq "configuration file created" \
  "$(printf 'The Lantern Hollow Board\r\n' | od -An -c)" "$(od -An -c "$TT_DIR/Wrenslt.CFG" 2>&1)"

# --- Keys: Down, Up, wrapping, Left/Right ignored, hot key, Esc -----------
tt_keys Down
wait_highlight 11
tt_keys Up Up
wait_highlight 16
tt_keys Down
wait_highlight 10
tt_keys End Left Right
wait_highlight 16
tt_keys Home
wait_highlight 10
# A hot key chooses at once: Edit opens the editor; Esc there returns to the
# menu with Edit still highlighted.
tt_keys 3
tt_wait_text 2 3 "┌─┬"
tt_keys Escape
tt_wait_text 7 30 "Wren-Slate v1.00.g"
wait_highlight 12
tt_keys Escape
expect_farewell
tt_expect_eq "configuration file kept on the way out" 26 "$(stat -c %s "$TT_DIR/Wrenslt.CFG")"

# --- Second run: q quits from wherever the highlight is -------------------
printf 'Night Owl BBS\r\n' >"$TT_DIR/Wrenslt.CFG"
start_at_menu
tt_keys Down Down
wait_highlight 12
tt_keys q
expect_farewell
tt_expect_eq "existing configuration file untouched" "Night Owl BBS" \
  "$(tr -d '\r\n' <"$TT_DIR/Wrenslt.CFG")"

# --- Mouse: press on an item, drag to Quit, release chooses it ------------
start_at_menu
tt_mouse_press 30 11
wait_highlight 11
tt_mouse_drag 30 14
wait_highlight 14
tt_mouse_drag 30 16
wait_highlight 16
tt_mouse_release 30 16
expect_farewell

# --- A terminal too small, then 80 x 25 again -----------------------------
start_at_menu
tt_tmux resize-window -t "$TT_SESSION" -x 60 -y 20
tt_wait_screen_has "80 x 24 or larger"
tt_keys Escape  # unseen, so not acted on
tt_tmux resize-window -t "$TT_SESSION" -x 80 -y 25
tt_wait_text 7 30 "Wren-Slate v1.00.g"
tt_expect_eq "desktop row 1 after the resize" "$SHADE" "$(tt_row 1)"
tt_expect_eq "status line after the resize" "Written by Otto Brenvik" "$(tt_text_at 25 28 23)"
tt_expect_eq "program still running after keys it could not show" "" "$(cat "$TT_WORK/exit" 2>/dev/null)"
expect_highlight 10
tt_keys Escape
expect_farewell

# --- A run-time error at start-up: the message on the restored terminal ---
rm -f "$TT_DIR/Wrenslt.CFG"
mkdir "$TT_DIR/Wrenslt.CFG"
tt_start "$PROGRAM"
tt_wait_exit
tt_expect_eq "exit code of the run-time error" 5 "$TT_EXIT"
tt_wait_screen_has "Runtime error 5 at " && tt_pass "run-time error shown"
tt_expect_terminal_restored
rmdir "$TT_DIR/Wrenslt.CFG"

# --- Signals and hang-up: the terminal is given back ----------------------
for signal in TERM INT HUP; do
  start_at_menu
  tt_signal "$signal"
  tt_wait_exit
  tt_expect_eq "exit code after SIG$signal" $((128 + $(kill -l "$signal"))) "$TT_EXIT"
  tt_expect_terminal_restored
done

tt_finish
