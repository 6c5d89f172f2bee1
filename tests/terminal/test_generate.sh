#!/bin/bash
# In a real terminal: New, type a bulletin, leave the editor with F10,
# Generate NEWS with Alt+C and F10, Save NEWS. The three files must hold
# exactly the bytes built here from the same lines and today's date, and
# NEWS.ANS shown in a terminal 120 columns wide must show 79 columns on
# every row.
set -euo pipefail

prog=${1:?usage: test_generate.sh /path/to/wren-slate}
command -v tmux >/dev/null || exit 77
command -v python3 >/dev/null || exit 77

export LANG=C.UTF-8 LC_ALL=C.UTF-8
tmp=$(mktemp -d)
work="$tmp/work"  # the program's current directory, holding only its files
mkdir "$work"
sock="wren-generate-$$"
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  tmux -L "$sock" capture-pane -p -t main 2>/dev/null >&2 || true
  exit 1
}

# Polls the pane until `text` shows (at most about 10 s).
wait_for() {
  local text=$1 target=${2:-main}
  for _ in $(seq 1 200); do
    if tmux -L "$sock" capture-pane -p -t "$target" 2>/dev/null | grep -qF -- "$text"; then
      return 0
    fi
    sleep 0.05
  done
  fail "\"$text\" never showed"
}

wait_for_file() {
  for _ in $(seq 1 200); do
    [ -e "$work/$1" ] && return 0
    sleep 0.05
  done
  fail "$1 was never written"
}

keys() { tmux -L "$sock" send-keys -t main "$@"; }
# Checks that the $3 screen cells of row $1 from column $2 show $4.
expect_cells() {
  local got
  got=$(tmux -L "$sock" capture-pane -p -t main | python3 -c 'import sys
rows = sys.stdin.read().split("\n") + [""] * 25
r, c, n = (int(a) for a in sys.argv[1:])
print(rows[r - 1].ljust(80)[c - 1:c - 1 + n])' "$1" "$2" "$3")
  [ "$got" = "$4" ] || fail "row $1 from column $2: \"$got\", expected \"$4\""
}
type_text() { tmux -L "$sock" send-keys -t main -l -- "$1"; }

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

# Panes stay after their program ends, so that its last screen can be read.
echo "set-option -g remain-on-exit on" >"$tmp/tmux.conf"
tmux -u -L "$sock" -f "$tmp/tmux.conf" new-session -d -s main -x 80 -y 25 -c "$work" "$prog"
wait_for "New Bulletin"

keys 1
wait_for "$bbs_name"
for i in "${!lines[@]}"; do
  if [ "$i" -gt 0 ]; then keys Enter; fi
  if [ -n "${lines[$i]}" ]; then type_text "${lines[$i]}"; fi
done
wait_for "${lines[4]}"
keys F10
wait_for "New Bulletin"

# A click on the check box toggles it, a click on Cancel closes the dialog
# with nothing written (SGR mouse reports: button 0 pressed "M", released
# "m", column and row 1-based).
click() {
  tmux -L "$sock" send-keys -t main -l $'\e[<0;'"$1;$2M"
  tmux -L "$sock" send-keys -t main -l $'\e[<0;'"$1;$2m"
}
keys 4
wait_for "Generate ANSI/ASCII Bulletins"
click 43 9
wait_for "[X] Clear Screen"
type_text OOPS
click 42 12
wait_for "New Bulletin"
[ -z "$(ls "$work" | grep -v '^Wrenslt.CFG$')" ] || fail "Cancel wrote files: $(ls "$work")"

keys 4
wait_for "Generate ANSI/ASCII Bulletins"
expect_cells 6 16 44 "┌───── Generate ANSI/ASCII Bulletins ──────┐"
expect_cells 8 17 42 " Save As                Options           "
expect_cells 9 41 16 "[ ] Clear Screen"
expect_cells 12 26 10 " Generate "
expect_cells 12 40 8 " Cancel "
expect_cells 15 16 44 "└──────────────────────────────────────────┘"
type_text NEWS
keys M-c
wait_for "[X] Clear Screen"
expect_cells 8 26 8 "NEWS    "
keys F10
wait_for_file NEWS.ANS
wait_for "New Bulletin"

keys 5
wait_for " Save Bulletin "
expect_cells 6 16 44 "┌───────────── Save Bulletin ──────────────┐"
expect_cells 9 17 42 "                                          "
expect_cells 12 26 6 " Save "
expect_cells 12 40 8 " Cancel "
type_text NEWS
keys F10
wait_for_file NEWS.BUL
wait_for "New Bulletin"
keys q
for _ in $(seq 1 200); do
  [ "$(tmux -L "$sock" display-message -p -t main '#{pane_dead}')" = 1 ] && break
  sleep 0.05
done
[ "$(tmux -L "$sock" display-message -p -t main '#{pane_dead}')" = 1 ] || fail "the program did not end on q"

# Expected bytes, built from the rows of the three file formats.
python3 - "$work" "$bbs_name" "${lines[@]}" <<'EOF' || fail "file contents differ"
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

# NEWS.ANS in a terminal: code page 437 turned into UTF-8 and shown in a pane
# wider than the bulletin, so that a row too long shows instead of wrapping.
python3 -c 'import sys; sys.stdout.buffer.write(open(sys.argv[1], "rb").read().decode("cp437").encode())' \
  "$work/NEWS.ANS" >"$tmp/news-ans.txt"
tmux -u -L "$sock" new-session -d -s render -x 120 -y 40 "cat '$tmp/news-ans.txt'"
for _ in $(seq 1 200); do
  [ "$(tmux -L "$sock" display-message -p -t render '#{pane_dead}')" = 1 ] && break
  sleep 0.05
done
# From the top of the history: the terminal may scroll what it clears at
# "ESC[2J" up into it.
tmux -L "$sock" capture-pane -p -e -N -S - -t render >"$tmp/render.txt"
python3 - "$tmp/render.txt" "$((${#lines[@]} + 9))" <<'EOF' || fail "NEWS.ANS does not show 79 columns on every row"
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
    if "Pane is dead" in line:
        break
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
echo "ok"
