#!/usr/bin/env bash
# File names in a real terminal. Names on disk are UTF-8: one shown in the
# chooser can be typed to load it, one typed in Save As is created in UTF-8
# and shows back as typed, and one with characters code page 437 lacks is
# picked from the list. Enter, a double click, F10 and OK choose the same
# file in the same state. A typed directory opens, and a name typed there is
# taken there; a mask in a missing directory beeps. After the editor, the focused Save As field and the
# chooser's name box stand out from their windows.
. "$(dirname "$0")/lib.sh"

printf 'Bonjour\r\n' >"$TT_DIR/café.BUL"
printf 'Zhong\r\n' >"$TT_DIR/中文.BUL"
printf 'Alpha\r\n' >"$TT_DIR/A.BUL"
printf 'Bravo\r\n' >"$TT_DIR/B.TXT"
printf 'Charlie\r\n' >"$TT_DIR/C.bul"
mkdir "$TT_DIR/sub"
printf 'Inner\r\n' >"$TT_DIR/sub/IN.BUL"

# Every byte the program writes, to count its bells.
TT_TERM_OUT="$TT_WORK/output"
bells() { tr -cd '\a' <"$TT_TERM_OUT" | wc -c; }

tt_start "$1"
tt_tmux pipe-pane -O -t "$TT_SESSION" "cat >>'$TT_TERM_OUT'"
tt_wait_screen_has "Load a Bulletin" || tt_finish

open_chooser() {
  tt_keys 2
  tt_wait_text 3 33 " Choose a file " || tt_finish
  tt_wait_text 7 21 "A.BUL" || tt_finish
}
# Types TEXT over the name box's selected mask.
type_name() { tt_raw "$1"; }
back_to_menu() {
  tt_keys F10
  tt_wait_screen_has "Load a Bulletin" || tt_finish
}

# The files in name order, case ignored: A.BUL, B.TXT, C.bul, café.BUL,
# Wrenslt.CFG, 中文.BUL.
open_chooser
tt_expect_eq "café.BUL shown as on disk" "café.BUL" "$(tt_text_at 10 21 8)"
tt_expect_eq "a name code page 437 cannot show" "??.BUL" "$(tt_text_at 12 21 6)"

# Typed as shown: it loads.
type_name "café.BUL"
tt_keys Enter
tt_wait_text 6 9 "Bonjour" || tt_finish
back_to_menu

# Picked in the list by its real name.
open_chooser
tt_keys Tab End Enter
tt_wait_text 6 9 "Zhong" || tt_finish
back_to_menu

# Saved under a typed name: created in UTF-8, and shown back the same.
tt_keys 5
tt_wait_screen_has "Save As" || tt_finish
tt_raw "né"
tt_keys F10
tt_wait_for "né.BUL" test -s "$TT_DIR/né.BUL"
tt_wait_screen_has "Load a Bulletin"
tt_expect_eq "no file in code page 437 bytes" "" "$(ls "$TT_DIR" | grep -a $'n\x82')"
open_chooser
tt_expect_eq "né.BUL in the list" "né.BUL" "$(tt_text_at 11 21 6)"
tt_keys Escape
tt_wait_screen_has "Load a Bulletin"

# One rule for every confirming key: B.TXT typed, then C.bul picked in the
# list (Tab, Down, Down) is what loads; with nothing picked, B.TXT is.
for confirm in Enter F10 M-o click dclick; do
  open_chooser
  type_name "B.TXT"
  tt_keys Tab Down Down
  case "$confirm" in
    click) tt_click 55 5 ;;      # the OK button
    dclick) tt_click 22 9 && tt_click 22 9 ;;  # C.bul itself
    *) tt_keys "$confirm" ;;
  esac
  tt_wait_text 6 9 "Charlie" || tt_screen >&2
  back_to_menu
  [[ "$confirm" == dclick ]] && continue
  open_chooser
  type_name "B.TXT"
  tt_keys Tab
  case "$confirm" in
    click) tt_click 55 5 ;;
    *) tt_keys "$confirm" ;;
  esac
  tt_wait_text 6 9 "Bravo" || tt_screen >&2
  back_to_menu
done

# A typed directory opens in the chooser, whichever key confirms it.
for confirm in Enter F10; do
  open_chooser
  type_name "sub"
  tt_keys "$confirm"
  tt_wait_text 20 21 "$(realpath "$TT_DIR")/sub"
  tt_expect_eq "its file listed ($confirm)" "IN.BUL" "$(tt_text_at 7 21 6)"
  tt_expect_eq "every file ($confirm)" "*.* " "$(tt_text_at 5 21 4)"
  tt_keys Escape
  tt_wait_screen_has "Load a Bulletin"
done

# A mask in a missing directory: a beep, and the chooser stays as it was.
open_chooser
before=$(bells)
type_name "nodir/*.BUL"
tt_keys Enter
tt_wait_for "a bell" eval '[[ "$(bells)" -gt "$before" ]]'
tt_expect_eq "still the start directory" "$(realpath "$TT_DIR") " \
  "$(tt_text_at 20 21 $(($(realpath "$TT_DIR" | wc -m))))"
tt_expect_eq "mask kept for mending" "nodir/*.BUL" "$(tt_text_at 5 21 11)"
tt_keys Escape
tt_wait_screen_has "Load a Bulletin"

# Typed names in a browsed directory are taken there: in another case when
# one file alone matches, ../ as a plain relative path. A name of nothing is
# an error window, not silence.
printf 'Lower\r\n' >"$TT_DIR/sub/low.bul"
into_sub() {
  open_chooser
  type_name "sub"
  tt_keys Enter
  tt_wait_text 20 21 "$(realpath "$TT_DIR")/sub" || tt_finish
}
for typed in "IN.BUL:Inner" "LOW.BUL:Lower" "../A.BUL:Alpha"; do
  into_sub
  type_name "${typed%%:*}"
  tt_keys Enter
  tt_wait_text 6 9 "${typed#*:}" || tt_screen >&2
  back_to_menu
done
into_sub
type_name "NONE.BUL"
tt_keys Enter
tt_wait_screen_has "Error 2: File not found" || tt_finish
tt_wait_screen_has "sub/NONE.BUL"
tt_keys Space
tt_wait_screen_has "Load a Bulletin"
tt_expect_eq "error window gone" "" "$(tt_screen | grep -F 'File not found')"

# The editor has run (Load opened it): the Save As field in its colours,
# black on grey while focused, cyan on black not, each unlike the dialog.
tt_keys 5
tt_wait_screen_has "Save As" || tt_finish
dialog=$(tt_colors_at 9 20)
tt_expect_eq "focused field" "30 47" "$(tt_colors_at 8 26)"
tt_expect_eq "dialog ground" "30 46" "$dialog"
tt_keys Tab
field_unfocused() { [[ $(tt_colors_at 8 26) == "36 40" ]]; }
tt_wait_for "the field to lose the focus" field_unfocused
tt_keys Escape
tt_wait_screen_has "Load a Bulletin"

# And the chooser's name box likewise.
open_chooser
tt_expect_eq "focused name box" "30 47" "$(tt_colors_at 5 21)"
ground=$(tt_colors_at 19 20)
tt_expect_eq "chooser's ground is not the name box's" "" "$(grep -w 47 <<<"${ground#* }")"
tt_keys Escape
tt_wait_screen_has "Load a Bulletin"

tt_keys q
tt_wait_exit
tt_expect_eq "exit code" 0 "$TT_EXIT"
tt_finish
