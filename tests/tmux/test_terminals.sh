#!/bin/bash
# The built program on other terminals and in other locales (tmux, 80 x 25):
# a terminal without colours (TERM=vt100) shows the menu's highlight in
# reverse video between markers and gets only the cursor movements and modes
# its description has; a Latin-1 locale draws in Latin-1 and the terminal's
# line-drawing set; the C locale, on a terminal that takes UTF-8, draws as
# UTF-8; NO_COLOR gives the look of a terminal without colours.
# Usage: test_terminals.sh PATH/TO/wren-slate
. "$(dirname "$0")/lib.sh"

PROGRAM=$(realpath "${1:?usage: test_terminals.sh PATH/TO/wren-slate}")
ITEM_ROWS=(10 11 12 13 14 16)

# Everything the program writes to the pane from now on goes to FILE.
record_output() {  # file
  tt_tmux pipe-pane -o -t "$TT_SESSION" "cat >>'$1'"
}

cursor_at() {  # col row
  [[ "$(tt_tmux display -p -t "$TT_SESSION" '#{cursor_x},#{cursor_y}')" == "$(($1 - 1)),$(($2 - 1))" ]]
}

# The one item shown in reverse video, with a marker on each side.
expect_mono_highlight() {  # row
  local row
  for row in "${ITEM_ROWS[@]}"; do
    if ((row == $1)); then
      tt_expect_eq "row $row in reverse video" "39 49 reverse" "$(tt_colors_at "$row" 30)"
      tt_expect_eq "row $row hot key bright" "39 49 bold reverse" "$(tt_colors_at "$row" 27)"
      tt_expect_eq "row $row between markers" "►|◄" "$(tt_text_at "$row" 25 1)|$(tt_text_at "$row" 52 1)"
    else
      tt_expect_eq "row $row in normal video" "39 49" "$(tt_colors_at "$row" 30)"
      tt_expect_eq "row $row without markers" " | " "$(tt_text_at "$row" 25 1)|$(tt_text_at "$row" 52 1)"
    fi
  done
}

# --- A VT100: no colours, no column address, no mouse ----------------------
TT_TERM=vt100 tt_start "$PROGRAM"
record_output "$TT_WORK/vt100.out"
# The first frame may have gone out before the recording began: a resize
# paints everything anew.
tt_tmux resize-window -t "$TT_SESSION" -x 81 -y 25 2>/dev/null
tt_tmux resize-window -t "$TT_SESSION" -x 80 -y 25 2>/dev/null
tt_wait_text 7 30 "Wren-Slate v1.00.g" || tt_finish
expect_mono_highlight 10
tt_keys Down
tt_wait_text 11 25 "►"
expect_mono_highlight 11
tt_expect_eq "the desktop's shade" "░░░░" "$(tt_text_at 1 1 4)"
# The editor and back: cells everywhere, the cursor moved along rows.
tt_keys 1
tt_wait_screen_has "└─┴" || tt_finish
tt_raw "Hello world"
tt_wait_text 6 9 "Hello world"
# Home is a move along the row, which takes a column address where there is
# one.
tt_keys Home
tt_wait_for "the cursor at the line's start" cursor_at 9 6
tt_keys Escape
tt_wait_text 7 30 "Wren-Slate v1.00.g"
tt_keys q
tt_wait_text 1 1 "Thanks for using Wren-Slate v1.00.g"
tt_expect_eq "farewell bold without colours" "39 49 bold" "$(tt_colors_at 1 1)"
tt_wait_exit
tt_expect_eq "exit code" 0 "$TT_EXIT"
tt_expect_terminal_restored
out=$(cat -v "$TT_WORK/vt100.out")
tt_expect_eq "the screen was recorded" yes "$([[ "$out" == *'Wren-Slate v1.00.g'* ]] && echo yes)"
tt_expect_eq "no column address (ESC [ n G)" "" "$(grep -o '\^\[\[[0-9]*G' <<<"$out" | head -3)"
tt_expect_eq "no mouse modes" "" "$(grep -o '\^\[\[?100[0-6][hl]' <<<"$out" | head -3)"
tt_expect_eq "no colours" "" "$(grep -oE '\^\[\[([0-9;]*;)?(3|4|9|10)[0-7](;[0-9;]*)?m' <<<"$out" | head -3)"

# --- NO_COLOR on xterm's description: the look of a VT100 ---------------
# (Set for the program alone: tmux passes the client's environment on only
# to a new server.)
tt_start env NO_COLOR=1 "$PROGRAM"
tt_wait_text 7 30 "Wren-Slate v1.00.g" || tt_finish
expect_mono_highlight 10
tt_keys q
tt_wait_text 1 1 "Thanks for using Wren-Slate v1.00.g"
tt_expect_eq "NO_COLOR: farewell bold without colours" "39 49 bold" "$(tt_colors_at 1 1)"
tt_wait_exit

# The same session on xterm's description asks for the mouse and gives it
# back.
tt_start "$PROGRAM"
tt_wait_text 7 30 "Wren-Slate v1.00.g" || tt_finish
tt_expect_eq "xterm: mouse reports on" yes "$([[ "$(tt_terminal_state)" != *mouse=0000* ]] && echo yes)"
tt_keys q
tt_wait_exit
tt_expect_terminal_restored

# --- A Latin-1 locale: drawn in Latin-1 and the line-drawing set ----------
# The menu, the editor and a dialog legible, the frames in the terminal's
# line-drawing set, the letters in Latin-1, and not one character of UTF-8
# sent.

# The screen as the terminal shows it: tmux's capture marks the cells of the
# line-drawing set (SO ... SI) and keeps their letters, here turned into
# what the set draws for them.
acs_screen() {
  tt_screen_escapes | tt_acs_drawn
}

acs_text_at() {  # row col count
  local line
  line=$(acs_screen | sed -n "$1p")
  printf '%s' "${line:$(($2 - 1)):$3}"
}

acs_text_is() { [[ "$(acs_text_at "$1" "$2" "${#3}")" == "$3" ]]; }
locales="$TT_WORK/locales"
mkdir "$locales"
if localedef -i en_US -f ISO-8859-1 "$locales/en_US.ISO-8859-1" >/dev/null 2>&1; then
  tt_start env LOCPATH="$locales" LANG=en_US.ISO-8859-1 LC_ALL= "$PROGRAM"
  record_output "$TT_WORK/latin1.out"
  tt_tmux resize-window -t "$TT_SESSION" -x 81 -y 25 2>/dev/null
  tt_tmux resize-window -t "$TT_SESSION" -x 80 -y 25 2>/dev/null
  tt_wait_text 7 30 "Wren-Slate v1.00.g" || tt_finish
  tt_expect_eq "Latin-1: the menu's items" "New Bulletin" "$(tt_text_at 10 31 12)"
  tt_expect_eq "Latin-1: the desktop in the set's shade" "▒▒▒▒" "$(acs_text_at 1 1 4)"
  tt_keys 1
  tt_wait_for "the editor's frame" acs_text_is 2 3 "┌─┬" || tt_finish
  tt_raw "Hello world"
  tt_wait_text 6 9 "Hello world"
  tt_expect_eq "Latin-1: the editor's frame" "│ └─┴" "$(acs_text_at 6 3 1) $(acs_text_at 23 3 3)"
  tt_keys F10
  tt_wait_text 7 30 "Wren-Slate v1.00.g" || tt_finish
  tt_keys 2
  tt_wait_text 3 33 " Choose a file " || tt_finish
  tt_expect_eq "Latin-1: the chooser's frame" "┌──────────────" "$(acs_text_at 3 18 15)"
  tt_expect_eq "Latin-1: the chooser's corner" "┐" "$(acs_text_at 3 63 1)"
  tt_keys Escape
  tt_wait_text 7 30 "Wren-Slate v1.00.g" || tt_finish
  tt_keys q
  tt_wait_text 1 1 "Thanks for using Wren-Slate v1.00.g"
  tt_wait_exit
  tt_expect_eq "Latin-1: exit code" 0 "$TT_EXIT"
  tt_expect_terminal_restored
  # A lead byte of UTF-8 followed by its continuation bytes.
  utf8=$(LC_ALL=C grep -caP '[\xC2-\xDF][\x80-\xBF]|[\xE0-\xEF][\x80-\xBF]{2}' "$TT_WORK/latin1.out")
  tt_expect_eq "Latin-1: the screens were recorded" yes \
    "$(LC_ALL=C grep -q 'Choose a file' "$TT_WORK/latin1.out" && echo yes)"
  tt_expect_eq "Latin-1: no UTF-8 sent" 0 "$utf8"
  tt_expect_eq "Latin-1: the frames in the line-drawing set" yes \
    "$(LC_ALL=C grep -qF $'\e(0lq' "$TT_WORK/latin1.out" && echo yes)"
else
  tt_log "note: localedef cannot make an ISO-8859-1 locale; Latin-1 is not checked"
fi

# --- The C locale (LANG unset, as over SSH or from cron) draws as UTF-8 -----
tt_start env -u LANG -u LC_CTYPE LC_ALL=C "$PROGRAM"
tt_wait_text 7 30 "Wren-Slate v1.00.g" || tt_finish
tt_expect_eq "C locale: the shade as UTF-8" "░░░░" "$(tt_text_at 1 1 4)"
tt_expect_eq "C locale: the title bar" "▀▀▀▀" "$(tt_text_at 6 22 4)"
tt_keys q
tt_wait_exit
tt_expect_eq "C locale: exit code" 0 "$TT_EXIT"

tt_finish
