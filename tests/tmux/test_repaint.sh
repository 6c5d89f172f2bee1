#!/usr/bin/env bash
# Ctrl+L in a real terminal: bytes written straight to the pane's tty (as
# wall or write do) scroll and spoil the screen; Ctrl+L paints it anew from
# the program's model, cell for cell and colour for colour, in every screen:
# the menu, the editor, the Save dialog, the chooser, its help, the error
# window and the notice for a terminal too small. It is no key: each screen
# stays as it was (the error window stays open).
. "$(dirname "$0")/lib.sh"

expect_repainted() {  # what
  local before now tty deadline
  before=$(tt_settled)
  tty=$(tt_tmux display -p -t "$TT_SESSION" '#{pane_tty}')
  printf '\r\nBroadcast message from root@bbs (pts/1):\r\n\nThe system is going down\r\n\n\n\n' >"$tty"
  tt_wait_for "the stray bytes to show ($1)" tt_screen_has "Broadcast message" || return
  tt_keys C-l
  deadline=$((SECONDS + TT_TIMEOUT))
  while ((SECONDS < deadline)); do
    now=$(tt_screen_escapes)
    if [[ "$now" == "$before" ]]; then
      tt_pass "$1: Ctrl+L painted the screen anew"
      return
    fi
    sleep 0.05
  done
  tt_fail "$1: the screen after Ctrl+L differs from the one before"
  diff <(printf '%s\n' "$before") <(printf '%s\n' "$now") | head -12 >&2
}

tt_start "$1"
tt_wait_text 7 30 "Wren-Slate v1.00.g" || tt_finish
expect_repainted "menu"

tt_edit_new "Text that stays"
expect_repainted "editor"
tt_keys F10
tt_wait_text 7 30 "Wren-Slate v1.00.g" || tt_finish

tt_keys 5
tt_wait_screen_has " Save Bulletin " || tt_finish
tt_raw "NEWS"
expect_repainted "Save dialog"
tt_keys Escape
tt_wait_text 7 30 "Wren-Slate v1.00.g" || tt_finish

tt_keys 2
tt_wait_text 3 33 " Choose a file " || tt_finish
expect_repainted "chooser"
tt_keys M-h
tt_wait_screen_has "File Load Help" || tt_finish
expect_repainted "help"
tt_keys Escape
tt_wait_for "the help to close" eval '! tt_screen_has "File Load Help"'
tt_raw "NONE.BUL"
tt_keys Enter
tt_wait_screen_has "Error 2: File not found" || tt_finish
expect_repainted "error window"
tt_expect_eq "the error window still open" 1 "$(tt_screen | grep -c 'File not found')"
tt_keys Space
tt_wait_text 7 30 "Wren-Slate v1.00.g" || tt_finish

# A watch of the old size would show more than the pane: it goes, and the
# next look starts one of the new size.
tt_tmux resize-window -t "$TT_SESSION" -x 60 -y 20
tt_outer kill-server >/dev/null 2>&1
tt_wait_screen_has "80 x 2" || tt_finish
expect_repainted "size notice"
tt_tmux resize-window -t "$TT_SESSION" -x 80 -y 25
tt_outer kill-server >/dev/null 2>&1
tt_wait_text 7 30 "Wren-Slate v1.00.g" || tt_finish

tt_keys 3
tt_wait_text 6 9 "Text that stays" || tt_finish
tt_keys F10
tt_wait_text 7 30 "Wren-Slate v1.00.g" || tt_finish
tt_keys q
tt_wait_exit
tt_expect_eq "exit code" 0 "$TT_EXIT"
tt_finish
