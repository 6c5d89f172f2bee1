#!/bin/bash
# In a real terminal: New, type a bulletin, leave the editor with F10,
# Generate NEWS with Alt+C and F10, Save NEWS. The dialog's cells and colours
# are checked on the screen, the three files must hold exactly the bytes
# built here from the same lines and today's date, and NEWS.ANS shown in a
# terminal 120 columns wide must show 79 columns on every row. Then
# --generate: the same bytes as Load, the editor and Generate give for a
# hand-written file that the editor re-wraps; its messages, exit codes and
# several files; no file written without Wrenslt.CFG. Last, a run-time error
# at start-up shows its text and file below it.
set -u
. "$(dirname "$0")/lib.sh"
command -v python3 >/dev/null || exit 77

program=$(realpath "${1:?usage: test_generate.sh /path/to/wren-slate}")
work=$TT_DIR

# Ends the test at once: what follows depends on what failed.
fail() {
  tt_fail "$*"
  tt_screen >&2
  exit 1
}
wait_has() { tt_wait_screen_has "$1" || exit 1; }
# Checks that row $1 from column $2 reads $3.
expect_cells() { tt_expect_eq "row $1 from column $2" "$3" "$(tt_text_at "$1" "$2" "${#3}")"; }
# Checks the colours of the cell at row $1, column $2 ("FG BG" as SGR codes).
expect_colors() { tt_expect_eq "$3 at row $1, column $2" "$4" "$(tt_colors_at "$1" "$2")"; }
# Waits until the menu shows again: the dialog covers its items.
wait_menu() { tt_wait_text 10 31 "New Bulletin" || exit 1; }

bbs_name="Night Owl BBS"
printf '%s\r\n' "$bbs_name" >"$work/Wrenslt.CFG"

# The bulletin: paragraphs apart, so the editor's word wrap leaves each line
# as typed; the last line is 61 characters, the widest a line can be.
lines=(
  "Welcome to the Night Owl!"
  ""
  "New files every Friday."
  ""
  "Door games: Trade Wars, LORD, Usurper and more, all free now."
)
[ "${#lines[4]}" -eq 61 ] || fail "fixture line is ${#lines[4]} characters, not 61"

tt_start "$program"
wait_menu

tt_keys 1
wait_has "$bbs_name"
for i in "${!lines[@]}"; do
  if [ "$i" -gt 0 ]; then tt_keys Enter; fi
  if [ -n "${lines[$i]}" ]; then tt_raw "${lines[$i]}"; fi
done
wait_has "${lines[4]}"
tt_keys F10
wait_menu

# A click on the check box toggles it, a click on Cancel closes the dialog
# with nothing written.
tt_keys 4
wait_has "Generate ANSI/ASCII Bulletins"
tt_click 43 9
wait_has "[X] Clear Screen"
tt_raw OOPS
tt_click 42 12
wait_menu
tt_expect_eq "files after Cancel" "Wrenslt.CFG" "$(ls "$work")"

tt_keys 4
wait_has "Generate ANSI/ASCII Bulletins"
expect_cells 6 16 "┌───── Generate ANSI/ASCII Bulletins ──────┐"
expect_cells 8 17 " Save As                Options           "
expect_cells 9 41 "[ ] Clear Screen"
expect_cells 12 26 " Generate "
expect_cells 12 40 " Cancel "
expect_cells 15 16 "└──────────────────────────────────────────┘"
tt_raw NEWS
tt_keys M-c
wait_has "[X] Clear Screen"
expect_cells 8 26 "NEWS    "
# The editor has run, so the name field shows its field colours: black on
# grey while focused (Alt+C moved the focus to the box), cyan on black not.
expect_colors 8 26 "unfocused name field" "36 40"
field_focused() { [[ $(tt_colors_at 8 26) == "30 47" ]]; }
tt_keys BTab
tt_wait_for "the name field to take the focus" field_focused
expect_colors 8 26 "focused name field" "30 47"
tt_keys F10
tt_wait_for "NEWS.ANS" test -e "$work/NEWS.ANS" || exit 1
wait_menu

tt_keys 5
wait_has " Save Bulletin "
expect_cells 6 16 "┌───────────── Save Bulletin ──────────────┐"
expect_cells 9 17 "                                          "
expect_cells 12 26 " Save "
expect_cells 12 40 " Cancel "
tt_raw NEWS
tt_keys F10
tt_wait_for "NEWS.BUL" test -e "$work/NEWS.BUL" || exit 1
wait_menu
tt_keys q
tt_wait_exit || exit 1
tt_expect_eq "exit code" 0 "$TT_EXIT"

# Expected bytes, built from the rows of the three file formats.
python3 - "$work" "$bbs_name" "${lines[@]}" <<'EOF' &&
import datetime, sys

work, bbs = sys.argv[1], sys.argv[2].encode()
typed = [l.encode() for l in sys.argv[3:]]
lines = typed + [b""] * (100 - len(typed))
months = ["January", "February", "March", "April", "May", "June", "July",
          "August", "September", "October", "November", "December"]

def date_text(d):
    return f"{months[d.month - 1]} {d.day}, {d.year}".encode()

def line_count(lines):
    count, empty = 0, 0
    for i, line in enumerate(lines, 1):
        if empty >= 21:
            break
        if line:
            count, empty = i, 0
        else:
            empty += 1
    return count

def crlf(rows):
    return b"".join(r + b"\r\n" for r in rows)

def bul(lines):
    return crlf(lines[:line_count(lines)])

def asc(lines, date):
    n = line_count(lines)
    t, d = b"-= " + bbs + b" =-", b"-= " + date + b" =-"
    gap = max(0, 61 - len(t) - len(d))
    top = b"  +-:" + b"-" * 67 + b":-+"
    blank = b"  :o:" + b" " * 67 + b":o:"
    rows = [top, blank, b"  :o:   " + t + b" " * gap + d + b"   :o:XX", blank + b"XX"]
    rows += [b"  :o:   " + l + b" " * (61 - len(l)) + b"   :o:XX" for l in lines[:n]]
    rows += [blank + b"XX", top + b"XX", b"    " + b"X" * 73,
             b" " * 18 + b"Wrenslt " + b"v1.00.g" + b" * Written by Otto Brenvik"]
    return crlf(rows)

def sgr(p):
    return b"\x1b[" + p + b"m"

def ans(lines, date, clear):
    n = line_count(lines)
    red, box = sgr(b"0") + sgr(b"30;41"), sgr(b"0") + sgr(b"30;46")
    margin = red + b"  "
    side = box + b"\xb3o\xb3"
    panel = sgr(b"1") + sgr(b"37;44") + b" " * 67
    plain_end = red + b"    " + sgr(b"0") + sgr(b"37;40")
    shadow_end = red + b"\xb1\xb1  " + sgr(b"0") + sgr(b"37;40")
    label = lambda x, after: (sgr(b"1") + sgr(b"33;44") + b"\xfe\xdd " + x + b" \xde\xfe"
                              + sgr(b"0") + sgr(after))
    t, d = label(bbs, b"34;46"), label(date, b"30;46")
    gap = max(0, 109 - len(t) - len(d))
    rows = [red + b" " * 79,
            margin + box + b"\xda\xc4\xc2" + b"\xc4" * 67 + b"\xc2\xc4\xbf" + plain_end,
            margin + side + panel + side + plain_end,
            margin + side + sgr(b"0") + sgr(b"34;46") + b"   " + t + b" " * gap + d
            + box + b"   \xb3o\xb3" + shadow_end,
            margin + side + panel + side + shadow_end]
    for j in range(1, n + 2):
        l = lines[j - 1] if j <= 100 else b""
        lead = sgr(b"0") + sgr(b"34;46") if j % 2 else sgr(b"1") + sgr(b"37;44")
        rows.append(margin + side + lead + b"   " + l + b"   " + b" " * (61 - len(l))
                    + side + shadow_end)
    rows += [margin + box + b"\xc0\xc4\xc1" + b"\xc4" * 67 + b"\xc1\xc4\xd9" + shadow_end,
             red + b"    " + b"\xb1" * 73 + b"  " + sgr(b"0") + sgr(b"37;40"),
             red + b" " * 20 + b"Wrenslt v1.00.g * Written by Otto Brenvik" + b" " * 18
             + sgr(b"0") + sgr(b"37;40")]
    return (b"\x1b[2J" if clear else b"") + crlf(rows)

def read(name):
    with open(f"{work}/{name}", "rb") as f:
        return f.read()

# The files were written moments ago: today, or yesterday just after midnight.
today = datetime.date.today()
dates = [date_text(today), date_text(today - datetime.timedelta(days=1))]
ok = True
for name, build in [("NEWS.ASC", lambda d: asc(lines, d)),
                    ("NEWS.ANS", lambda d: ans(lines, d, True))]:
    got = read(name)
    if got not in [build(d) for d in dates]:
        want = build(dates[0])
        at = next((i for i in range(min(len(got), len(want))) if got[i] != want[i]),
                  min(len(got), len(want)))
        print(f"{name}: {len(got)} bytes, expected {len(want)}; first difference at byte {at}:"
              f" got {got[at:at + 20]!r}, want {want[at:at + 20]!r}", file=sys.stderr)
        ok = False
if read("NEWS.BUL") != bul(lines):
    print(f"NEWS.BUL: got {read('NEWS.BUL')!r}, want {bul(lines)!r}", file=sys.stderr)
    ok = False
sys.exit(0 if ok else 1)
EOF
  tt_pass "NEWS.ASC, NEWS.ANS and NEWS.BUL byte for byte" || tt_fail "file contents differ"

# NEWS.ANS in a terminal: code page 437 turned into UTF-8 and shown in a pane
# wider than the bulletin, so that a row too long shows instead of wrapping.
python3 -c 'import sys; sys.stdout.buffer.write(open(sys.argv[1], "rb").read().decode("cp437").encode())' \
  "$work/NEWS.ANS" >"$TT_WORK/news-ans.txt"
# The terminal may scroll what "ESC[2J" clears up into the history, so this
# pane keeps some and is read from the top of it.
tt_tmux set-option -g history-limit 100
tt_tmux new-session -d -s render -x 120 -y 40 "cat '$TT_WORK/news-ans.txt'; exec sleep 100000"
render_shown() { tt_tmux capture-pane -p -t render | grep -qF "Written by Otto Brenvik"; }
tt_wait_for "NEWS.ANS to show" render_shown || exit 1
tt_tmux capture-pane -p -e -N -S - -t render >"$TT_WORK/render.txt"
python3 - "$TT_WORK/render.txt" "$((${#lines[@]} + 9))" <<'EOF' &&
import re, sys

# The rows the terminal shows: a cell counts when it holds a character or a
# colour other than the default background. Every row of the bulletin must
# end in column 79. The capture gives each change of colour once, so the
# colour carries over from one line to the next.
text = open(sys.argv[1], encoding="utf-8").read()
expected_rows = int(sys.argv[2])
widths = []
bg_set = False
for line in text.split("\n"):
    col, last = 0, 0
    for m in re.finditer(r"\x1b\[([0-9;]*)m|(.)", line):
        if m.group(1) is not None:
            params = [int(p) if p else 0 for p in m.group(1).split(";")]
            i = 0
            while i < len(params):
                p = params[i]
                if p == 0 or p == 49:
                    bg_set = False
                elif 40 <= p <= 47 or 100 <= p <= 107:
                    bg_set = True
                elif p == 48:
                    bg_set = True
                    i += 2 if i + 1 < len(params) and params[i + 1] == 5 else 4
                elif p == 38:
                    i += 2 if i + 1 < len(params) and params[i + 1] == 5 else 4
                i += 1
        else:
            col += 1
            if bg_set or m.group(2) != " ":
                last = col
    widths.append(last)
while widths and widths[-1] == 0:
    widths.pop()
while widths and widths[0] == 0:
    widths.pop(0)
if len(widths) != expected_rows or any(w != 79 for w in widths):
    print(f"shown row widths: {widths}", file=sys.stderr)
    sys.exit(1)
EOF
  tt_pass "NEWS.ANS shows 79 columns on every row" || tt_fail "NEWS.ANS does not show 79 columns on every row"

# --- --generate gives the bytes of Load, the editor, F10 and Generate ------
# Hand-written lines that the editor fills into paragraphs when it opens.
printf 'Welcome back,\r\ncallers! The file area\r\nis open again.\r\n\r\nBye.\r\n' >"$work/HAND.BUL"
day=$(date +%F)
tt_start "$program"
wait_menu
tt_keys 2
wait_has " Choose a file "
tt_keys BSpace BSpace BSpace
tt_raw HAND.BUL
tt_keys Enter
wait_has "Welcome back,callers! The file area"
tt_keys F10
wait_menu
tt_keys 4
wait_has "Generate ANSI/ASCII Bulletins"
tt_raw HAND
tt_keys M-c
wait_has "[X] Clear Screen"
tt_keys F10
tt_wait_for "HAND.ANS" test -e "$work/HAND.ANS" || exit 1
wait_menu
tt_keys q
tt_wait_exit || exit 1
batch="$TT_WORK/batch"
mkdir "$batch"
cp "$work/Wrenslt.CFG" "$work/HAND.BUL" "$batch/"
(cd "$batch" && "$program" --generate HAND.BUL --clear-screen)
tt_expect_eq "exit code of --generate" 0 "$?"
if [[ "$(date +%F)" == "$day" ]]; then
  for f in HAND.ASC HAND.ANS; do
    cmp -s "$work/$f" "$batch/$f" && tt_pass "$f from --generate is the interactive one" ||
      tt_fail "$f from --generate differs from the interactive one"
  done
fi

# --- The command line, as a shell or cron runs it ---------------------------
# Runs the program in $batch with the rest of the arguments; sets out, err
# and code.
run() {
  out=$(cd "$batch" && "$program" "$@" 2>"$TT_WORK/err")
  code=$?
  err=$(<"$TT_WORK/err")
}
try_help="Try 'wren-slate --help' for more information."
run --x
tt_expect_eq "bad option: exit code" 2 "$code"
tt_expect_eq "bad option: stderr" "wren-slate: unrecognized option '--x'"$'\n'"$try_help" "$err"
tt_expect_eq "bad option: stdout" "" "$out"
run -V
tt_expect_eq "-V" "0 Wren-Slate v1.00.g" "$code $out"
"$program" --help >/dev/full 2>"$TT_WORK/err"
tt_expect_eq "--help to a full disk" "1 wren-slate: write error on standard output" \
  "$? $(<"$TT_WORK/err")"

# Several files, the shell's glob among them: a missing one is named, the
# others are still written, and the exit code is the first failure's.
rm -f "$batch"/HAND.A*
printf 'Second\r\n' >"$batch/OTHER.BUL"
run -g HAND.BUL GONE.BUL OTHER.BUL
tt_expect_eq "a missing file: exit code" 2 "$code"
tt_expect_eq "a missing file: stderr" \
  "wren-slate: Runtime error 2 at 0001:0020."$'\n'"wren-slate: File not found (open): GONE.BUL" "$err"
tt_expect_eq "the other files written" "HAND.ANS HAND.ASC HAND.BUL OTHER.ANS OTHER.ASC OTHER.BUL Wrenslt.CFG" \
  "$(cd "$batch" && echo *)"
rm -f "$batch"/*.A*
(cd "$batch" && "$program" --generate *.BUL)
tt_expect_eq "--generate *.BUL" "0 HAND.ANS HAND.ASC HAND.BUL OTHER.ANS OTHER.ASC OTHER.BUL Wrenslt.CFG" \
  "$? $(cd "$batch" && echo *)"

# Without Wrenslt.CFG nothing is written: a header without the board's name
# would go out to every caller.
rm -f "$batch"/*.A* "$batch/Wrenslt.CFG"
run --generate HAND.BUL
tt_expect_eq "no configuration: exit code" 2 "$code"
tt_expect_eq "no configuration: nothing written" "HAND.BUL OTHER.BUL" "$(cd "$batch" && echo *)"
[[ "$err" == "wren-slate: Wrenslt.CFG not found in $batch;"* ]] && tt_pass "no configuration: named" ||
  tt_fail "no configuration: stderr is [$err]"

# --- A run-time error at start-up: its text and file on a second line -----
mv "$work/Wrenslt.CFG" "$TT_WORK/cfg"
mkdir "$work/Wrenslt.CFG"
tt_start "$program"
tt_wait_exit || exit 1
tt_expect_eq "start-up error: exit code" 5 "$TT_EXIT"
tt_expect_eq "start-up error: row 1" "wren-slate: Runtime error 5 at 0001:0020." "$(tt_row 1 | sed 's/ *$//')"
tt_expect_eq "start-up error: row 2" "wren-slate: File access denied (open): Wrenslt.CFG" \
  "$(tt_row 2 | sed 's/ *$//')"
rmdir "$work/Wrenslt.CFG"
mv "$TT_WORK/cfg" "$work/Wrenslt.CFG"
tt_finish
