#!/bin/bash
# Links planted by another user in a sticky directory that everyone may
# write (as /tmp), with the system's own guard against them
# (fs.protected_symlinks) switched off: root's --generate, as from cron,
# refuses to write through them with error 5, and root's start does not
# create the file a dangling Wrenslt.CFG link names. Reads are guarded the
# same way: another's link at Wrenslt.CFG or at a .BUL, to a file only root
# may read, is refused with error 5 by --generate and by the editor's Load,
# and nothing of that file reaches a display file. The user's own links
# there are followed. Needs root (for the second user and the setting).
set -u
. "$(dirname "$0")/lib.sh"
[[ $(id -u) -eq 0 ]] || { echo "SKIP: needs root"; exit 77; }
command -v setpriv >/dev/null || { echo "SKIP: setpriv is not installed"; exit 77; }

program=$(realpath "${1:?usage: test_other_users.sh /path/to/wren-slate}")
setting=/proc/sys/fs/protected_symlinks
old_setting=$(cat "$setting" 2>/dev/null) || { echo "SKIP: no $setting"; exit 77; }
echo 0 >"$setting" 2>/dev/null || { echo "SKIP: cannot change $setting"; exit 77; }
tt_on_exit 'echo "$old_setting" >"$setting"'

as_other() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
chmod 755 "$TT_WORK"
shared=$TT_WORK/shared
mkdir -m 1777 "$shared"
printf 'precious\n' >"$TT_WORK/target"
printf 'Night Owl BBS\r\n' >"$shared/Wrenslt.CFG"
printf 'Hello\r\n' >"$shared/NEWS.BUL"
as_other ln -s "$TT_WORK/target" "$shared/NEWS.ASC"
as_other ln -s "$TT_WORK/made" "$shared/NEW2.ASC"
printf 'Hello\r\n' >"$shared/NEW2.BUL"

cd "$shared" || exit 1
"$program" --generate NEWS.BUL 2>"$TT_WORK/err"
tt_expect_eq "--generate through another's link: exit code" 5 $?
tt_expect_eq "the target is untouched" precious "$(cat "$TT_WORK/target")"
tt_expect_eq "the error names the link" "wren-slate: File access denied (create): NEWS.ASC" \
  "$(sed -n 2p "$TT_WORK/err")"
"$program" --generate NEW2.BUL 2>/dev/null
tt_expect_eq "--generate through another's dangling link: exit code" 5 $?
tt_expect_eq "no file is created through it" 1 "$(test -e "$TT_WORK/made"; echo $?)"

# root's own link in the same directory is followed.
rm NEWS.ASC
ln -s "$TT_WORK/target" NEWS.ASC
"$program" --generate NEWS.BUL
tt_expect_eq "--generate through root's own link: exit code" 0 $?
tt_expect_eq "the target takes the text" 0 "$(grep -q Hello "$TT_WORK/target"; echo $?)"

# The interactive start with a dangling Wrenslt.CFG link of another's.
rm Wrenslt.CFG
as_other ln -s "$TT_WORK/made.cfg" Wrenslt.CFG
TT_DIR=$shared
tt_start "$program"
tt_wait_exit
tt_expect_eq "start with another's dangling configuration link: exit code" 5 "$TT_EXIT"
tt_expect_eq "no configuration is created through it" 1 "$(test -e "$TT_WORK/made.cfg"; echo $?)"

# Reads: another's links to a file that only root may read.
printf 'root:SECRETHASH:0\r\n' >"$TT_WORK/secret"
chmod 600 "$TT_WORK/secret"
rm -f Wrenslt.CFG NEWS.ASC NEWS.ANS
printf 'Night Owl BBS\r\n' >Wrenslt.CFG
as_other ln -s "$TT_WORK/secret" SECRET.BUL
"$program" --generate SECRET.BUL 2>"$TT_WORK/err"
tt_expect_eq "--generate reading another's .BUL link: exit code" 5 $?
tt_expect_eq "the error names the link" "wren-slate: File access denied (open): SECRET.BUL" \
  "$(sed -n 2p "$TT_WORK/err")"
tt_expect_eq "no display file is made from it" 1 "$(test -e SECRET.ASC || test -e SECRET.ANS; echo $?)"

rm Wrenslt.CFG
as_other ln -s "$TT_WORK/secret" Wrenslt.CFG
"$program" --generate NEWS.BUL 2>"$TT_WORK/err"
tt_expect_eq "--generate reading another's Wrenslt.CFG link: exit code" 5 $?
tt_expect_eq "the error names the configuration link" \
  "wren-slate: File access denied (open): Wrenslt.CFG" "$(sed -n 2p "$TT_WORK/err")"
tt_expect_eq "nothing of the secret reaches a display file" 1 \
  "$(cat -- *.ASC *.ANS 2>/dev/null | grep -q SECRETHASH; echo $?)"
tt_start "$program"
tt_wait_exit
tt_expect_eq "start with another's Wrenslt.CFG link: exit code" 5 "$TT_EXIT"

# The editor's Load of another's .BUL link shows the error window and goes on.
rm Wrenslt.CFG
printf 'Night Owl BBS\r\n' >Wrenslt.CFG
tt_start "$program"
tt_wait_screen_has "Load a Bulletin" || tt_finish
tt_keys 2
tt_wait_text 3 33 " Choose a file " || tt_finish
tt_keys BSpace BSpace BSpace
tt_raw SECRET.BUL
tt_keys Enter
tt_wait_screen_has "Error 5: File access denied" || tt_finish
tt_expect_eq "the window names the link" 0 "$(tt_screen_has "Could not open $shared/SECRET.BUL"; echo $?)"
tt_expect_eq "the secret is not shown" 1 "$(tt_screen_has SECRETHASH; echo $?)"
tt_keys Space
tt_wait_screen_has "Load a Bulletin" || tt_finish
tt_keys q
tt_wait_exit
tt_expect_eq "exit code after q" 0 "$TT_EXIT"
tt_finish
