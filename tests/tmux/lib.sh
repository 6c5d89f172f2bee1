# Helpers for the real-terminal tests: the program runs in a detached tmux
# session of its own, 80 x 25 (or 80 x TT_ROWS), in a fresh temporary
# directory; the test types with send-keys and reads the screen with
# capture-pane (its colours through a second client, tt_screen_escapes).
# Source this file:
#
#   . "$(dirname "$0")/lib.sh"
#   tt_start "$1"                      # the program; sets TT_DIR, TT_PID
#   tt_wait_text 7 30 "Wren-Slate v1.00.g"
#   tt_keys Down Enter                 # tmux key names
#   tt_wait_exit; tt_expect_eq "exit code" 0 "$TT_EXIT"
#   tt_finish                          # exit 0, or 1 after any failure
#
# Rows and columns are 1-based, as on the program's screen. Every wait polls
# for a state with a deadline instead of sleeping a fixed time: TT_TIMEOUT
# seconds, 30 times WREN_TEST_TIME_FACTOR (1 unless a slow machine raises it).
# Keys go to the program only once it waits for them with nothing more to
# write (tt_quiet). Without tmux the test is skipped (exit 77). The tmux
# servers, the program and the temporary files go when the test ends,
# however it ends: an exit, a failure, or SIGTERM, SIGINT or SIGHUP (the
# signal ctest's time limit sends through timeout(1)); those a test killed
# outright left behind go at the next test's start.

WREN_TEST_TIME_FACTOR=${WREN_TEST_TIME_FACTOR:-1}
if [[ ! "$WREN_TEST_TIME_FACTOR" =~ ^[1-9][0-9]*$ ]]; then
  echo "WREN_TEST_TIME_FACTOR must be a whole number of 1 or more, not [$WREN_TEST_TIME_FACTOR]" >&2
  exit 2
fi
TT_TIMEOUT=${TT_TIMEOUT:-$((30 * WREN_TEST_TIME_FACTOR))}

# bash's own string operations count characters, not bytes, only in a UTF-8
# locale. Not exported: the program keeps the environment it was given.
LC_ALL=C.UTF-8

if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIP: tmux is not installed"
  exit 77
fi

# A tmux server of this library's (its socket is named after the test's
# process id) and every process in its panes' sessions: the program, its
# shell, what the test started there.
tt__kill_server() {  # socket name
  local pane
  for pane in $(tmux -L "$1" list-panes -a -F '#{pane_pid}' 2>/dev/null); do
    pkill -KILL -s "$pane" 2>/dev/null || :
  done
  tmux -L "$1" kill-server >/dev/null 2>&1 || :
}

# What tests killed outright (SIGKILL, no trap runs) left: servers and
# directories whose test process is gone.
tt__sweep() {
  local socket name pid dir
  for socket in "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)"/wren-tt-*; do
    [[ -S "$socket" ]] || continue
    name=${socket##*/}
    pid=${name#wren-tt-}
    pid=${pid%%-*}
    if [[ "$pid" =~ ^[0-9]+$ ]] && ! kill -0 "$pid" 2>/dev/null; then
      tt__kill_server "$name"
      rm -f "$socket" || :
    fi
  done
  for dir in "${TMPDIR:-/tmp}"/wren-tt.*; do
    [[ -d "$dir" && -O "$dir" && -f "$dir/owner" ]] || continue
    pid=$(<"$dir/owner")
    if [[ "$pid" =~ ^[0-9]+$ ]] && ! kill -0 "$pid" 2>/dev/null; then
      # A file system a test mounted there (a small tmpfs) goes first.
      awk -v d="$dir/" 'index($2, d) == 1 {print $2}' /proc/self/mounts | sort -r |
        while read -r mount; do umount -l "$mount" 2>/dev/null; done
      rm -rf "$dir"
    fi
  done
}
tt__sweep

TT_WORK=$(mktemp -d "${TMPDIR:-/tmp}/wren-tt.XXXXXX")
echo $$ >"$TT_WORK/owner"
TT_DIR="$TT_WORK/cwd"  # the program's current directory, empty at start
mkdir "$TT_DIR"
# The program's private state (its recovery and rescue files) stays with the
# test. Each tt_start begins without what an earlier session left there,
# which the start would offer first, unless TT_KEEP_STATE is set.
export XDG_STATE_HOME="$TT_WORK/state"
TT_STATE="$XDG_STATE_HOME/wren-slate"
TT_SOCKET="wren-tt-$$-$RANDOM"
TT_SESSION=main

# What a test of its own must undo on every way out (a mount, a setting, a
# process it started): tt_on_exit COMMAND, run in the reverse order, before
# the servers and files go.
TT_EXIT_HOOKS=()
tt_on_exit() { TT_EXIT_HOOKS+=("$1"); }

tt_cleanup() {
  local i
  for ((i = ${#TT_EXIT_HOOKS[@]} - 1; i >= 0; i--)); do
    eval "${TT_EXIT_HOOKS[i]}" || :
  done
  TT_EXIT_HOOKS=()
  tt__kill_server "$TT_SOCKET-outer"
  tt__kill_server "$TT_SOCKET"
  rm -rf "$TT_WORK" || :
}
tt__on_signal() {  # name number
  trap - EXIT "$1"
  tt_log "FAIL: interrupted by SIG$1"
  tt_cleanup
  exit $((128 + $2))
}
trap tt_cleanup EXIT
trap 'tt__on_signal TERM 15' TERM
trap 'tt__on_signal INT 2' INT
trap 'tt__on_signal HUP 1' HUP

tt_tmux() { tmux -L "$TT_SOCKET" "$@"; }

tt_log() { echo "$*" >&2; }

# Records a failure and goes on, so that one run reports every fault. The
# count is kept in a file, so that a failure inside $(...) or a pipeline
# (a subshell) counts too.
tt_fail() {
  tt_log "FAIL: $*"
  echo "$*" >>"$TT_WORK/failures"
}

tt_pass() { tt_log "ok: $*"; }

tt_expect_eq() {  # what expected actual
  if [[ "$2" == "$3" ]]; then
    tt_pass "$1"
  else
    tt_fail "$1: expected [$2], got [$3]"
  fi
}

tt_finish() {
  local failures=0
  [[ -f "$TT_WORK/failures" ]] && failures=$(wc -l <"$TT_WORK/failures")
  if ((failures > 0)); then
    tt_log "$failures check(s) failed"
    exit 1
  fi
  exit 0
}

# Starts PROGRAM [ARGS...] at 80 x 25 (TT_ROWS rows when set) with
# TERM=xterm-256color (TT_TERM to change it) in TT_DIR. The pane outlives the program (a shell waits there
# after it) so that the terminal's state can be read after the program ends.
# TT_PID is the program's process id. Called again, it ends the previous
# session and starts the program anew in the same directory.
tt_start() {
  tt_outer kill-server >/dev/null 2>&1
  tt_tmux kill-server >/dev/null 2>&1
  local term=${TT_TERM:-xterm-256color}
  local rows=${TT_ROWS:-25}
  local program=$1
  shift
  # The program runs in TT_DIR: a relative path to it must not be.
  [[ "$program" == */* ]] && program=$(realpath "$program")
  cat >"$TT_WORK/run" <<'EOF'
#!/bin/bash
work=$1
shift
bash -c 'echo $$ >"$0/pid"; exec "$@"' "$work" "$@"
echo $? >"$work/exit.tmp"
mv "$work/exit.tmp" "$work/exit"
exec sleep 100000
EOF
  chmod +x "$TT_WORK/run"
  cat >"$TT_WORK/tmux.conf" <<EOF
set -g default-terminal "$term"
set -g status off
set -g history-limit 0
EOF
  rm -f "$TT_WORK/pid" "$TT_WORK/exit"
  [[ -n "${TT_KEEP_STATE:-}" ]] || rm -rf "$TT_STATE"
  # A server just told to stop may still be going when the next one is asked
  # for on its socket ("server exited unexpectedly"): asked again, a moment
  # later, a new one starts.
  local attempt
  for attempt in 1 2 3 4 5; do
    tt_tmux -f "$TT_WORK/tmux.conf" new-session -d -s "$TT_SESSION" -x 80 -y "$rows" -c "$TT_DIR" \
      -e "TERM=$term" "$TT_WORK/run" "$TT_WORK" "$program" "$@" && break
    if ((attempt == 5)); then
      tt_log "FAIL: tmux could not start the session"
      exit 1
    fi
    sleep 0.2
  done
  local size
  size=$(tt_tmux display -p -t "$TT_SESSION" '#{pane_width}x#{pane_height}')
  if [[ "$size" != "80x$rows" ]]; then
    tt_log "FAIL: the pane is $size, not 80x$rows"
    exit 1
  fi
  tt_wait_for "the program to start" test -s "$TT_WORK/pid" || exit 1
  TT_PID=$(<"$TT_WORK/pid")
  TT_TTY=$(tt_tmux display -p -t "$TT_SESSION" '#{pane_tty}')
  TT_PANE_PID=$(tt_tmux display -p -t "$TT_SESSION" '#{pane_pid}')
  TT__PROGRAM=
}

# Polls COMMAND... every 50 ms until it succeeds; false after TT_TIMEOUT.
tt_wait_for() {
  local what=$1
  shift
  local deadline=$((SECONDS + TT_TIMEOUT))
  until "$@"; do
    if ((SECONDS >= deadline)); then
      tt_fail "timed out waiting for $what"
      return 1
    fi
    sleep 0.05
  done
  return 0
}

# The program of the pane: the newest wren-slate among the pane's
# descendants (it may run under a shell, or GNU screen in a session of its
# own). Looked up again once the one found ends.
tt_program_pid() {
  local comm
  if [[ -n "${TT__PROGRAM:-}" ]] && read -r comm 2>/dev/null <"/proc/$TT__PROGRAM/comm" &&
    [[ "$comm" == wren-slate ]]; then
    echo "$TT__PROGRAM"
    return 0
  fi
  TT__PROGRAM=$(ps -e -o pid=,ppid=,comm= | awk -v root="$TT_PANE_PID" '
    { parent[$1] = $2; name[$1] = $3 }
    END {
      for (p in name) {
        if (name[p] != "wren-slate") continue
        for (q = p; q in parent && q != root; q = parent[q]) {}
        if (q == root && p + 0 > found + 0) found = p
      }
      if (found == "") exit 1
      print found
    }') || return 1
  echo "$TT__PROGRAM"
}

# Whether PID sits in its wait for input; a process woken by input shows
# "running" instead.
tt__waiting() { tt_polling "$1" 2; }

tt__written() {  # pid: the bytes it has written so far
  local key value
  while read -r key value; do
    [[ "$key" == wchar: ]] && { echo "$value"; return 0; }
  done 2>/dev/null <"/proc/$1/io"
}

# Whether the program waits for a key with nothing more to write: in its
# wait for input, and nothing written across a round trip through tmux
# (which has then read what was written before it). Also true when keys
# would not go to it: no program, or one stopped or in the background.
tt_quiet() {
  local pid stat before after
  pid=$(tt_program_pid) || return 0
  { stat=$(<"/proc/$pid/stat"); } 2>/dev/null || return 0
  read -r -a stat <<<"${stat##*) }"
  # stat[0] the state, stat[2] the process group, stat[5] the terminal's
  # foreground group.
  [[ "${stat[0]}" == [TtZX] || "${stat[2]}" != "${stat[5]}" ]] && return 0
  tt__waiting "$pid" || return 1
  before=$(tt__written "$pid")
  tt_tmux display -p -t "$TT_SESSION" '' >/dev/null || :
  tt__waiting "$pid" || return 1
  after=$(tt__written "$pid")
  [[ -n "$before" && "$before" == "$after" ]]
}

tt_wait_quiet() { tt_wait_for "the program to wait for keys" tt_quiet; }

# Keys (tmux key names) once the program waits for them. tt_keys_now sends
# them at once, for a program busy on purpose (a long read, a stalled write).
tt_keys() {
  tt_wait_quiet
  tt_keys_now "$@"
}
tt_keys_now() { tt_tmux send-keys -t "$TT_SESSION" "$@"; }

# Bytes exactly as given, as if the terminal had sent them (escape
# sequences, UTF-8 text); tt_raw_now without waiting.
tt_raw() {
  tt_wait_quiet
  tt_raw_now "$1"
}
tt_raw_now() { tt_tmux send-keys -t "$TT_SESSION" -l "$1"; }

# BYTES sent as tt_raw sends them, then a wait until the program has read
# at least that many and waits again: what they did is done (for a check
# that they did nothing).
tt_raw_taken() {
  tt_wait_quiet
  local before
  before=$(tt_bytes_read)
  tt_raw_now "$1"
  TT__TAKEN=$((before + $(printf '%s' "$1" | wc -c)))
  tt_wait_for "the program to read what was sent" eval '(( $(tt_bytes_read) >= TT__TAKEN ))' &&
    tt_wait_quiet
}

# A key (a tmux key name), then a wait until the program has read it and
# waits again.
tt_key_taken() {
  tt_wait_quiet
  local before
  before=$(tt_bytes_read)
  tt_keys_now "$1"
  tt_wait_for "the program to read $1" eval '(( $(tt_bytes_read) > before ))' && tt_wait_quiet
}

# The bytes the program has read so far, from anything.
tt_bytes_read() { awk '$1 == "rchar:" {print $2}' "/proc/$(tt_program_pid)/io"; }

# From the main menu: New, then `text` typed on the editor's first line.
tt_edit_new() {
  tt_keys 1
  tt_wait_text 2 3 "┌─┬" || tt_finish
  tt_raw "$1"
  tt_wait_text 6 9 "$1" || tt_finish
}

# From the main menu: Save As, `name` typed and the dialog accepted.
tt_save_as() {
  tt_keys 5
  tt_wait_screen_has "Save As" || tt_finish
  tt_raw "$1"
  tt_keys F10
}

# For a test that runs the program under strace: skips it (77) where strace
# is missing or cannot trace and inject here (a container may forbid
# ptrace), and leaves a sanitizer build's leak check out, which cannot run
# under strace.
tt_need_strace() {
  command -v strace >/dev/null || { echo "SKIP: strace is not installed"; exit 77; }
  strace -o /dev/null -e inject=getpid:retval=1 true 2>/dev/null || {
    echo "SKIP: strace cannot trace here"
    exit 77
  }
  export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
}

# xterm SGR mouse reports for the left button at (col, row).
tt_mouse_press() { tt_raw $'\e'"[<0;$1;$2M"; }
tt_mouse_drag() { tt_raw $'\e'"[<32;$1;$2M"; }
tt_mouse_release() { tt_raw $'\e'"[<0;$1;$2m"; }
tt_click() {
  tt_mouse_press "$1" "$2"
  tt_mouse_release "$1" "$2"
}

# The screen as text, a line a row (25 of them, or TT_ROWS), each of exactly
# 80 characters.
tt_screen() {
  local line
  tt_tmux capture-pane -p -N -t "$TT_SESSION" | while IFS= read -r line; do
    printf '%s%*s\n' "$line" $((80 - ${#line})) ''
  done
}

# The screen as a second client shows it: a tmux of its own (the watch)
# attached to the session, as a user's terminal would be. Its capture-pane
# gives every cell in its colours; the session's own leaves out the colours
# of cells that the program erased. TT_WATCH_SIZE ("COLS ROWS") for a
# terminal of another size than the pane's: a client of its own size would
# resize the pane (after a resize-window, the watch is to go: tt_outer
# kill-server).
tt_outer() { tmux -L "$TT_SOCKET-outer" "$@"; }

tt_watch() {
  local size=(${TT_WATCH_SIZE:-$(tt_tmux display -p -t "$TT_SESSION" '#{pane_width} #{pane_height}')})
  tt_outer kill-server >/dev/null 2>&1
  tt_outer -f /dev/null new-session -d -s watch -x "${size[0]}" -y "${size[1]}" \
    "env -u TMUX TERM=tmux-256color tmux -L $TT_SOCKET attach -t $TT_SESSION" ||
    { tt_fail "the watching tmux did not start"; return 1; }
  tt_outer set -g status off >/dev/null
}

# Reads a capture with escapes (capture-pane -e) and writes its text as a
# terminal draws it: the escapes left out, and the letters of the
# line-drawing set (marked SO ... SI) turned into the characters the set
# draws for them, as the watch's tmux draws them on its UTF-8 terminal.
tt_acs_drawn() {
  perl -0777 -pe '
    my %drawn = (j => "┘", k => "┐", l => "┌", m => "└", n => "┼", q => "─", t => "├",
                 u => "┤", v => "┴", w => "┬", x => "│", a => "▒", "`" => "◆", f => "°",
                 g => "±", "~" => "·");
    s/\e\[[0-9;]*m//g;
    my ($out, $set) = ("", 0);
    for my $c (split //) {
      if ($c eq "\x0e") { $set = 1; next }
      if ($c eq "\x0f") { $set = 0; next }
      $out .= $set && exists $drawn{$c} ? $drawn{$c} : $c;
    }
    $_ = $out;'
}

# The watch shows the text the session holds (the client draws a moment
# after the program writes), blanks at the ends of rows aside.
tt__watch_in_step() {
  [[ "$(tt_outer capture-pane -p -t watch | sed 's/ *$//')" == \
    "$(tt_tmux capture-pane -p -e -t "$TT_SESSION" | tt_acs_drawn | sed 's/ *$//')" ]]
}

# The screen with tmux's escape sequences for colours and attributes, as the
# watch shows it.
tt_screen_escapes() {
  tt_outer has-session -t watch 2>/dev/null || tt_watch || return 1
  tt_wait_for "the watching client to show the screen" tt__watch_in_step
  tt_outer capture-pane -p -e -N -t watch
}

# What COMMAND (tt_screen_escapes when none is given) prints once the
# program has nothing more to write (tt_quiet), the same on two looks.
tt_settled() {
  local look=${1:-tt_screen_escapes} before now deadline=$((SECONDS + TT_TIMEOUT))
  tt_wait_quiet
  now=$($look)
  while :; do
    before=$now
    tt_wait_quiet
    now=$($look)
    [[ "$now" == "$before" ]] && break
    if ((SECONDS >= deadline)); then
      tt_fail "timed out waiting for the screen to settle"
      break
    fi
  done
  printf '%s\n' "$now"
}

tt_row() {  # row
  tt_screen | sed -n "$1p"
}

tt_text_at() {  # row col count
  local line
  line=$(tt_row "$1")
  printf '%s' "${line:$(($2 - 1)):$3}"
}

tt_text_is() {  # row col text
  [[ "$(tt_text_at "$1" "$2" "${#3}")" == "$3" ]]
}

# grep reads the whole screen (no -q): in a script with pipefail, a grep -q
# that stops at the first match can fail the pipeline by SIGPIPE.
tt_screen_has() { tt_screen | grep -F -- "$1" >/dev/null; }

# A file the program kept unsaved text in (a rescue or recovery file): its
# text, byte for byte, up to the 0x1A that ends it; and the board directory
# it names after that 0x1A, when a NUL ends it (nothing and status 1
# otherwise).
tt_kept_text() {  # file
  local text=
  IFS= read -r -d $'\032' text <"$1" || :
  printf '%s' "$text"
}
tt_kept_board() {  # file
  local text board
  { IFS= read -r -d $'\032' text && IFS= read -r -d '' board && printf '%s' "$board"; } <"$1"
}

# Waits until TEXT stands at (col, row); on a timeout shows the screen.
tt_wait_text() {  # row col text
  if ! tt_wait_for "\"$3\" at column $2 of row $1" tt_text_is "$1" "$2" "$3"; then
    tt_log "row $1 is: [$(tt_row "$1")]"
    return 1
  fi
  tt_pass "\"$3\" at column $2 of row $1"
}

tt_wait_screen_has() {  # text
  if ! tt_wait_for "\"$1\" on the screen" tt_screen_has "$1"; then
    tt_screen >&2
    return 1
  fi
}

# Applies one SGR parameter list ("1;37;44") to the variables fg, bg, bold
# and rev (reverse video) of the caller.
tt__apply_sgr() {
  local -a list
  IFS=';' read -ra list <<<"${1:-0}"
  local k=0 p
  while ((k < ${#list[@]})); do
    p=${list[k]}
    case "$p" in
      0 | "") fg=39 bg=49 bold=0 rev=0 ;;
      1) bold=1 ;;
      22) bold=0 ;;
      7) rev=1 ;;
      27) rev=0 ;;
      3[0-7] | 39 | 9[0-7]) fg=$p ;;
      4[0-7] | 49 | 10[0-7]) bg=$p ;;
      38) fg="38;5;${list[k + 2]}" k=$((k + 2)) ;;
      48) bg="48;5;${list[k + 2]}" k=$((k + 2)) ;;
    esac
    k=$((k + 1))
  done
}

# The colours of the cells tmux printed on row ROW of a screen captured with
# its escapes (tt_screen_escapes), one cell a line, as tt_colors_at reports
# them. With "pad", the row is filled up to 80 cells in the colours in effect
# at the end of what tmux printed.
tt_row_colors() {  # screen-with-escapes row [pad]
  local fg=39 bg=49 bold=0 rev=0 sgr
  # tmux carries the colours over from one line to the next.
  while IFS= read -r sgr; do
    sgr=${sgr#$'\e['}
    tt__apply_sgr "${sgr%m}"
  done < <(if (($2 > 1)); then sed -n "1,$(($2 - 1))p" <<<"$1" | grep -o $'\e\\[[0-9;]*m'; fi)
  local line
  line=$(sed -n "$2p" <<<"$1")
  local col=0 i=0 n=${#line} ch params
  while ((i < n)); do
    ch=${line:i:1}
    if [[ "$ch" == $'\e' && "${line:i+1:1}" == "[" ]]; then
      params=${line:i+2}
      params=${params%%m*}
      i=$((i + 3 + ${#params}))
      tt__apply_sgr "$params"
      continue
    fi
    if [[ "$ch" == $'\e' ]]; then  # another escape (character set): skip it
      i=$((i + 3))
      continue
    fi
    col=$((col + 1))
    tt__print_colors
    i=$((i + 1))
  done
  if [[ "${3:-}" == pad ]]; then
    for (( ; col < 80; col++)); do tt__print_colors; done
  fi
}

tt__print_colors() {  # the caller's fg, bg, bold and rev
  local extra=""
  ((bold)) && extra+=" bold"
  ((rev)) && extra+=" reverse"
  printf '%s %s%s\n' "$fg" "$bg" "$extra"
}

# "FG BG" of the cell at (col, row) as SGR colour numbers the way tmux
# reports them (30..37 and 90..97 for the foreground, 40..47 and 100..107 for
# the background, 39/49 for the defaults), followed by " bold" when bold and
# " reverse" in reverse video.
tt_colors_at() {  # row col
  local cell
  cell=$(tt_row_colors "$(tt_screen_escapes)" "$1" | sed -n "$2p")
  # Past the end of what tmux printed: a cell never written.
  printf '%s' "${cell:-39 49}"
}

tt_program_exited() { [[ -s "$TT_WORK/exit" ]]; }

# Waits for the program to end; TT_EXIT is its exit code.
tt_wait_exit() {
  if ! tt_wait_for "the program to end" tt_program_exited; then
    TT_EXIT=
    return 1
  fi
  TT_EXIT=$(<"$TT_WORK/exit")
}

tt_signal() {  # signal name, e.g. TERM
  kill -s "$1" "$TT_PID"
}

# Whether PID has taken signal NUMBER sent to it (it is pending no more), or
# is gone.
tt_signal_taken() {  # pid number
  local key mask bit=$((1 << ($2 - 1)))
  [[ -r "/proc/$1/status" ]] || return 0
  while read -r key mask; do
    if [[ "$key" == SigPnd: || "$key" == ShdPnd: ]] && (((16#$mask & bit) != 0)); then
      return 1
    fi
  done 2>/dev/null <"/proc/$1/status"
  return 0
}

# Whether PID sits in poll(2) on COUNT descriptors: 2 in its wait for
# input (the terminal and its wake-up pipe), 1 when it waits for its output
# to drain or, in the background, for the foreground again.
# Where /proc/PID/syscall cannot be read (it takes the right to trace the
# process, which Yama's ptrace_scope 1 denies for a process not our own
# child), the kernel's wait channel says poll(2), whatever the count.
tt_polling() {  # pid count
  local nr nfds rest wchan
  if read -r nr _ nfds rest 2>/dev/null <"/proc/$1/syscall"; then
    [[ "$nr" == 7 && "$nfds" == "0x$2" ]]
    return
  fi
  read -r wchan 2>/dev/null <"/proc/$1/wchan" || return 1
  [[ "$wchan" == *poll* ]]
}

# One line of the pane's modes: alternate screen, the mouse reporting modes
# (1000 standard, 1002 button motion, 1003 any motion, 1006 SGR), cursor
# visible, cursor keys and keypad in application mode.
tt_terminal_state() {
  tt_tmux display -p -t "$TT_SESSION" \
    'alternate=#{alternate_on} mouse=#{mouse_standard_flag}#{mouse_button_flag}#{mouse_any_flag}#{mouse_sgr_flag} cursor=#{cursor_flag} keys=#{keypad_cursor_flag}#{keypad_flag}'
}

# The pane's terminal modes as stty reports them, seen from outside.
tt_pane_modes() { stty -F "$(tt_tmux display -p -t "$TT_SESSION" '#{pane_tty}')" -a; }

# The state a shell expects to find the terminal in.
TT_NORMAL_STATE="alternate=0 mouse=0000 cursor=1 keys=00"

# The program's last bytes may still wait in the pane's buffer when its exit
# is seen (tmux reads them a moment later, more so after being stopped), so
# the state is given that moment, up to TT_TIMEOUT.
tt_expect_terminal_restored() {
  local deadline=$((SECONDS + TT_TIMEOUT))
  until [[ "$(tt_terminal_state)" == "$TT_NORMAL_STATE" ]] || ((SECONDS >= deadline)); do
    sleep 0.05
  done
  tt_expect_eq "terminal back in its normal state" "$TT_NORMAL_STATE" "$(tt_terminal_state)"
}
