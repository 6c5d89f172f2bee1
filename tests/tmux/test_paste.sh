#!/usr/bin/env bash
# Pasting in a real terminal (tmux's paste-buffer -p, which brackets the
# text only where the program turned bracketed paste on): in the editor a
# hard-wrapped paragraph stays one paragraph, an empty line ends it, a Tab
# is a space, UTF-8 is code page 437; what does not fit in 100 lines is left
# out and told; in the save dialog's name field and the chooser's name box
# only the first line goes in.
# After every way out (quit, SIGTERM, a crash, Ctrl+Z) a paste reaches what
# runs next unbracketed.
# Usage: test_paste.sh PATH/TO/wren-slate
. "$(dirname "$0")/lib.sh"

PROGRAM=$(realpath "${1:?usage: test_paste.sh PATH/TO/wren-slate}")
printf 'Night Owl BBS\r\n' >"$TT_DIR/Wrenslt.CFG"

paste() {  # text: pasted as a terminal pastes it
  printf '%s' "$1" >"$TT_WORK/paste"
  tt_tmux load-buffer -b probe "$TT_WORK/paste"
  tt_tmux paste-buffer -p -b probe -t "$TT_SESSION"
}
wait_menu() { tt_wait_text 10 31 "New Bulletin" || tt_finish; }
field_row() { printf '%-61s' "$1"; }  # row of the field: the text and its blanks

# The program, then `cat -v`, which shows what a paste sends once it has
# ended: the markers as ^[[200~ if the mode were left on.
start_then_probe() {
  tt_start bash -c '"$0"; echo "[exit $?]"; exec cat -v' "$PROGRAM"
  wait_menu
}
program_pid() { ps -o pid= --ppid "$TT_PID" | tr -d ' '; }
expect_unbracketed_after() {  # how the program ended, its exit code
  tt_wait_screen_has "[exit $2]" || tt_finish
  paste $'after\n'
  tt_wait_screen_has "after" || tt_finish
  if tt_screen_has "200~"; then
    tt_fail "after $1 a paste still comes bracketed: $(tt_screen | grep -F '200~')"
  else
    tt_pass "after $1 a paste comes unbracketed"
  fi
}

# --- The editor's rules --------------------------------------------------
start_then_probe
tt_keys 1
tt_wait_text 2 3 "┌─┬" || tt_finish
paste $'The board will be down on Sunday\nfor a disk upgrade.\tPlease read the\nnew rules, café.\n\nSecond paragraph.\n'
tt_wait_text 6 9 "$(field_row "The board will be down on Sunday for a disk upgrade. Please ")" || tt_finish
tt_wait_text 7 9 "$(field_row "read the new rules, café.")" || tt_finish
tt_wait_text 8 9 "$(field_row "")" || tt_finish
tt_wait_text 9 9 "$(field_row "Second paragraph.")" || tt_finish
tt_pass "a hard-wrapped paragraph pasted whole, an empty line kept"
# The cursor stands after the paste, and typing goes on there.
tt_raw "!"
tt_wait_text 9 9 "Second paragraph.! " || tt_finish

# --- The save dialog's name field takes the first line ---------------------
tt_keys F10
wait_menu
tt_keys 5
tt_wait_screen_has "Save Bulletin" || tt_finish
paste $'PASTED\nsecond line\n'
tt_wait_screen_has "PASTED" || tt_finish
tt_keys F10
tt_wait_for "PASTED.BUL" test -e "$TT_DIR/PASTED.BUL" || tt_finish
tt_expect_eq "the saved text" $'The board will be down on Sunday for a disk upgrade. Please \r\nread the new rules, caf\x82.\r\n\r\nSecond paragraph.!\r\nx' "$(cat "$TT_DIR/PASTED.BUL"; echo x)"
wait_menu

# --- And the chooser's name box ------------------------------------------------
tt_keys 2
tt_wait_screen_has "Name:" || tt_finish
paste $'PASTED.BUL\nNOT.BUL\n'
tt_wait_screen_has "PASTED.BUL" || tt_finish
tt_keys Enter
tt_wait_text 9 9 "$(field_row "Second paragraph.!")" || tt_finish
tt_pass "the chooser took the paste's first line"
tt_keys F10
wait_menu

# --- 100 lines at most -------------------------------------------------------
tt_keys 1
tt_wait_text 6 9 "$(field_row "")" || tt_finish
# 1,300 words of five: 1,200 fill the 100 lines, 500 characters are left out.
words=$(printf 'abcd %.0s' $(seq 1300))
paste "$words"
tt_wait_screen_has "500 characters of the paste left out: no room in 100 lines" || tt_finish
tt_pass "what does not fit is told"
tt_keys C-PgUp
tt_wait_text 6 9 "$(field_row "$(printf 'abcd %.0s' $(seq 12))")" || tt_finish
tt_wait_for "the message gone at the next key" eval '! tt_screen_has "left out"' || tt_finish
tt_keys F10
wait_menu
tt_keys q
expect_unbracketed_after "Quit" 0

# --- A signal and a crash ----------------------------------------------------
start_then_probe
tt_edit_new "Signalled"
kill -TERM "$(program_pid)"
expect_unbracketed_after "SIGTERM" 143

start_then_probe
tt_edit_new "Crashed"
kill -SEGV "$(program_pid)"
expect_unbracketed_after "SIGSEGV" 139

# --- Ctrl+Z, and fg ----------------------------------------------------------
# The shell leaves bracketed paste alone (readline would turn it on at its
# prompt and off to run a command, whatever the program left).
cat >"$TT_WORK/bashrc" <<BASHRC
PS1='\$ '
bind 'set enable-bracketed-paste off'
BASHRC
tt_start bash --noprofile --rcfile "$TT_WORK/bashrc" -i
tt_wait_text 1 1 '$ ' || tt_finish
tt_raw "'$PROGRAM'"
tt_keys Enter
wait_menu
tt_edit_new "Stopped"
tt_keys C-z
tt_wait_screen_has "Stopped" || tt_finish
tt_wait_for "the shell's prompt" eval 'tt_screen | grep -q "^\\$ *$"' || tt_finish
tt_raw "cat -v"
tt_keys Enter
paste $'while-stopped\n'
tt_wait_screen_has "while-stopped" || tt_finish
if tt_screen_has "200~"; then
  tt_fail "after Ctrl+Z a paste still comes bracketed"
else
  tt_pass "after Ctrl+Z a paste comes unbracketed"
fi
tt_keys C-d
tt_wait_for "the shell's prompt again" eval 'tt_screen | grep -q "^\\$ *$"' || tt_finish
tt_raw "fg"
tt_keys Enter
tt_wait_text 6 9 "Stopped" || tt_finish
tt_keys End
paste $' again\nand again'
tt_wait_text 6 9 "$(field_row "Stopped again and again")" || tt_finish
tt_pass "after fg a paste is one paste again"
tt_keys F10
wait_menu
tt_keys q
tt_wait_screen_has '$ ' || tt_finish

tt_finish
