#!/usr/bin/env bash
# Alt+digit, Alt+- and Alt+Space in a real terminal: ESC and the key's byte
# in one write, as terminals send them. No screen binds them, so they do
# nothing: the menu, the editor, the Save dialog and the chooser all stay as
# they were (none takes them for Esc followed by the key), while the Alt
# letters the dialogs bind keep working and an Esc typed alone still leaves.
. "$(dirname "$0")/lib.sh"

alt_keys() {
  tt_raw $'\e1'
  tt_raw $'\e-'
  tt_raw $'\e '
}

tt_start "$1"
tt_wait_text 7 30 "Wren-Slate v1.00.g" || tt_finish

# The menu: nothing chosen, nothing quit; the keys after them still work.
alt_keys
tt_keys Down
tt_wait_for "Load highlighted" eval '[[ "$(tt_colors_at 11 30)" == "97 41" ]]'
tt_expect_eq "New not highlighted" "97 44" "$(tt_colors_at 10 30)"
tt_expect_eq "still running after Alt keys in the menu" "" "$(cat "$TT_WORK/exit" 2>/dev/null)"

# The editor: it stays open, the text stays.
tt_edit_new "Hello"
alt_keys
tt_raw "X"
tt_wait_text 6 9 "HelloX " || tt_finish
tt_keys Escape
tt_wait_text 7 30 "Wren-Slate v1.00.g" || tt_finish
tt_keys 3
tt_wait_text 6 9 "HelloX " || tt_finish
tt_keys F10
tt_wait_text 7 30 "Wren-Slate v1.00.g" || tt_finish

# The Save dialog: it stays open, and its Alt+A still cancels it.
tt_keys 5
tt_wait_screen_has " Save Bulletin " || tt_finish
alt_keys
tt_raw "AB"
tt_wait_text 8 26 "AB" || tt_finish
tt_raw $'\ea'
tt_wait_text 7 30 "Wren-Slate v1.00.g" || tt_finish
tt_expect_eq "nothing saved" "" "$(ls "$TT_DIR" | grep -i '\.BUL$')"

# The chooser: it stays open, the name box takes what is typed after them.
tt_keys 2
tt_wait_text 3 33 " Choose a file " || tt_finish
alt_keys
tt_raw "Z"
tt_wait_text 5 21 "Z " || tt_finish
tt_expect_eq "chooser still open" " Choose a file " "$(tt_text_at 3 33 15)"
tt_keys Escape
tt_wait_text 7 30 "Wren-Slate v1.00.g" || tt_finish

# The bulletin survived all of it.
tt_keys 3
tt_wait_text 6 9 "HelloX " || tt_finish
tt_keys Escape
tt_wait_text 7 30 "Wren-Slate v1.00.g" || tt_finish
tt_keys q
tt_wait_exit
tt_expect_eq "exit code" 0 "$TT_EXIT"
tt_finish
