#!/usr/bin/env bash
# The editor in a real terminal: New shows every cell of the page as it must
# be; two typed paragraphs of which the first wraps, a click that moves the
# cursor, F10; Edit shows the same text on the same page; F10; Quit.
. "$(dirname "$0")/lib.sh"

printf 'Night Owl BBS\r\n' >"$TT_DIR/Wrenslt.CFG"
line1="The quick brown fox jumps over the lazy dog and keeps on "
line2="running far away from home."
para2="Second paragraph here."
date_label="■▌ $(date +'%B %-d, %Y') ▐■"

cursor_at() { tt_tmux display -p -t "$TT_SESSION" '#{cursor_x},#{cursor_y}'; }
cursor_is() { [[ "$(cursor_at)" == "$1" ]]; }
# The cursor at 1-based (col, row).
expect_cursor() {
  tt_wait_for "the cursor at column $2 of row $3" cursor_is "$(($2 - 1)),$(($3 - 1))" &&
    tt_pass "$1"
}

# Rows 6 to 9 of the field: the two lines of the first paragraph, the empty
# line between the paragraphs, the second paragraph.
expect_text() {
  tt_wait_text 6 9 "$line1    " || return
  tt_wait_text 7 9 "$line2 "
  tt_wait_text 8 9 "$(printf '%61s' '')"
  tt_wait_text 9 9 "$para2 "
}

# "FG BG" of every cell of row ROW as tmux reports them, one cell a line.
row_colors() {  # screen-with-escapes row
  tt_row_colors "$1" "$2" pad | sed 's/ bold$//'
}

# The page as it must stand right after New: character and "FG BG" of the
# cell at (col, row), in the variables ch and color. The board's name and the
# date label are in title and date_label.
page_cell() {  # col row
  local col=$1 row=$2 inner
  ch="█" color="31 40"
  if ((row == 4)); then
    local date_col=$((72 - ${#date_label})) title="■▌ Night Owl BBS ▐■"
    if ((col >= date_col && col <= 71)); then
      ch=${date_label:col-date_col:1} color="93 44"
      return
    fi
    if ((col >= 9 && col < 9 + ${#title})); then
      ch=${title:col-9:1} color="93 44"
      return
    fi
  fi
  if ((row >= 6 && row <= 21 && col >= 9 && col <= 70)); then
    ch=" " color="30 47"
    if ((col == 70)); then
      ch="░"
      ((row == 6)) && ch="↑"
      ((row == 7)) && ch="◘"
      ((row == 21)) && ch="↓"
    fi
    return
  fi
  if (((row == 2 || row == 23) && col >= 3 && col <= 76)); then
    color="30 46" ch="─"
    if ((row == 2)); then
      ((col == 3)) && ch="┌"
      ((col == 5 || col == 74)) && ch="┬"
      ((col == 76)) && ch="┐"
    else
      ((col == 3)) && ch="└"
      ((col == 5 || col == 74)) && ch="┴"
      ((col == 76)) && ch="┘"
    fi
    return
  fi
  if ((row >= 3 && row <= 22 && col >= 3 && col <= 76)); then
    color="30 46" ch="│"
    ((col == 4 || col == 75)) && ch="o"
    if ((col >= 6 && col <= 73)); then
      ch=" "
      ((row % 2 == 1)) && color="30 44"
    fi
    return
  fi
  if (((row >= 3 && row <= 23 && (col == 77 || col == 78)) || (row == 24 && col >= 5 && col <= 78))); then
    ch="▒" color="30 41"
  fi
}

# Every cell of the 25 rows, character and colours; names the first cell of
# each row that differs.
expect_page() {
  local escapes row col text bad=0
  local -a colors
  escapes=$(tt_screen_escapes)
  for ((row = 1; row <= 25; row++)); do
    text=$(tt_row "$row")
    mapfile -t colors < <(row_colors "$escapes" "$row")
    for ((col = 1; col <= 80; col++)); do
      page_cell "$col" "$row"
      if [[ "${text:col-1:1}" != "$ch" || "${colors[col - 1]}" != "$color" ]]; then
        tt_fail "page cell $col,$row: expected [$ch] in $color, got [${text:col-1:1}] in ${colors[col - 1]}"
        bad=1
        break
      fi
    done
  done
  ((bad)) || tt_pass "every cell of the page"
}

tt_start "$1"
tt_wait_screen_has "New Bulletin" || tt_finish

tt_keys 1
tt_wait_text 2 3 "┌─┬" || tt_finish
tt_expect_eq "title label" "■▌ Night Owl BBS ▐■ " "$(tt_text_at 4 9 20)"
tt_expect_eq "date label ends at column 71" "$date_label" \
  "$(tt_text_at 4 $((72 - ${#date_label})) ${#date_label})"
tt_expect_eq "scroll bar" "↑◘░" "$(tt_text_at 6 70 1)$(tt_text_at 7 70 1)$(tt_text_at 8 70 1)"
tt_expect_eq "field colours while editing" "30 47" "$(tt_colors_at 6 9)"
tt_expect_eq "red page" "31 40" "$(tt_colors_at 1 1)"
expect_cursor "cursor on line 1, column 1" 9 6
expect_page

tt_raw "${line1}${line2}"
tt_keys Enter Enter
tt_raw "$para2"
expect_text
expect_cursor "cursor after the typed text" $((9 + ${#para2})) 9
tt_click 14 6
expect_cursor "a click moves the cursor" 14 6
tt_keys F10
tt_wait_screen_has "New Bulletin" || tt_finish

tt_keys 3
tt_wait_text 2 3 "┌─┬" || tt_finish
expect_text
expect_cursor "Edit starts on line 1, column 1" 9 6
tt_keys F10
tt_wait_screen_has "New Bulletin" || tt_finish

tt_keys q
tt_wait_exit
tt_expect_eq "exit code" 0 "$TT_EXIT"
tt_expect_terminal_restored
tt_finish
