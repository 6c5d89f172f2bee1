#!/usr/bin/env bash
# Load in a real terminal: the chooser lists the files, a mask filters them,
# a typed name loads its file, the editor shows the text re-wrapped, and Save
# writes the re-wrapped lines to a new .BUL. A typed directory opens in the
# chooser and leaves the bulletin; control bytes show as glyphs.
. "$(dirname "$0")/lib.sh"

# The fixture: a paragraph over three lines that the editor joins, an empty
# line, a second paragraph; beside it files that a mask leaves out.
printf 'Hello \r\nWorld of \r\ntext\r\n\r\nSecond para\r\n' >"$TT_DIR/FIX.BUL"
printf 'other\r\n' >"$TT_DIR/OTHER.BUL"
printf 'not a bulletin\r\n' >"$TT_DIR/notes.txt"
mkdir "$TT_DIR/archive"

tt_start "$1"
tt_wait_screen_has "Load a Bulletin" || tt_finish

# Types TEXT over the name box's "*.*" and presses Enter.
type_name() {
  tt_keys BSpace BSpace BSpace BSpace BSpace
  tt_raw "$1"
  tt_keys Enter
}

open_chooser() {
  tt_keys 2
  tt_wait_text 3 33 " Choose a file " || tt_finish
}

open_chooser
tt_expect_eq "chooser's top frame" "┌──────────────" "$(tt_text_at 3 18 15)"
tt_expect_eq "chooser's top right corner" "┐" "$(tt_text_at 3 63 1)"
tt_wait_text 7 21 "FIX.BUL      "
tt_expect_eq "files in name order" "Wrenslt.CFG  " "$(tt_text_at 10 21 13)"
tt_expect_eq "second file" "notes.txt    " "$(tt_text_at 8 21 13)"
tt_expect_eq "parent entry" "[..]" "$(tt_text_at 7 36 4)"
tt_expect_eq "subdirectory entry" "[archive]" "$(tt_text_at 8 36 9)"
shown_dir=$(realpath "$TT_DIR")
tt_expect_eq "directory row" "$shown_dir" "$(tt_text_at 20 21 ${#shown_dir})"

# A double click on a directory goes into it, one on "[..]" back up.
tt_click 38 8
tt_click 38 8
tt_wait_text 20 21 "$shown_dir/archive"
tt_expect_eq "no files in archive" "No Files" "$(tt_text_at 7 21 8)"
tt_click 37 7
tt_click 37 7
tt_wait_text 7 21 "FIX.BUL      "
tt_expect_eq "back in the start directory" "$shown_dir " "$(tt_text_at 20 21 $((${#shown_dir} + 1)))"

tt_click 30 5  # the focus back to the name box

# A mask keeps the chooser open with only the matching files.
type_name '*.BUL'
tt_wait_text 8 21 "OTHER.BUL    "
tt_expect_eq "mask left out notes.txt" "             " "$(tt_text_at 9 21 13)"
tt_expect_eq "mask in the name box" "*.BUL " "$(tt_text_at 5 21 6)"

# A typed name loads its file; the editor shows the paragraph joined.
type_name 'FIX.BUL'
tt_wait_text 6 9 "Hello World of text"
tt_expect_eq "second paragraph" "Second para" "$(tt_text_at 8 9 11)"
tt_keys F10
tt_wait_screen_has "Load a Bulletin"

tt_keys 5
tt_wait_screen_has "Save As" || tt_finish
tt_raw NEWOUT
tt_keys F10
tt_wait_for "NEWOUT.BUL" test -s "$TT_DIR/NEWOUT.BUL"
tt_wait_screen_has "Load a Bulletin"
tt_expect_eq "NEWOUT.BUL holds the re-wrapped lines" \
  "$(printf 'Hello World of text\r\n\r\nSecond para\r\n' | od -An -c)" \
  "$(od -An -c "$TT_DIR/NEWOUT.BUL")"
tt_expect_eq "the loaded file is untouched" \
  "$(printf 'Hello \r\nWorld of \r\ntext\r\n\r\nSecond para\r\n' | od -An -c)" \
  "$(od -An -c "$TT_DIR/FIX.BUL")"

# A typed directory opens in the chooser, as "archive/" does; Esc leaves the
# bulletin as it was.
open_chooser
type_name archive
tt_wait_text 20 21 "$shown_dir/archive"
tt_expect_eq "no error window" "" "$(tt_screen | grep -F "Could not")"
tt_expect_eq "every file listed" "*.* " "$(tt_text_at 5 21 4)"
tt_keys Escape
tt_wait_screen_has "Load a Bulletin"
tt_keys 3
tt_wait_text 6 9 "Hello World of text"
tt_expect_eq "bulletin kept after the failed Load" "Second para" "$(tt_text_at 8 9 11)"
tt_keys F10
tt_wait_screen_has "Load a Bulletin"

# A file of control bytes is read by the same rules; the terminal shows their
# code page 437 glyphs and never obeys them.
printf 'A\033[2JB\007C\033]0;x\007\r\n' >"$TT_DIR/BIN.DAT"
open_chooser
type_name BIN.DAT
tt_wait_text 6 9 "A←[2JB•C←]0;x•"
tt_expect_eq "editor frame undisturbed" "┌─┬" "$(tt_text_at 2 3 3)"
tt_keys F10
tt_wait_screen_has "Load a Bulletin"

tt_keys q
tt_wait_exit
tt_expect_eq "exit code" 0 "$TT_EXIT"
tt_finish
