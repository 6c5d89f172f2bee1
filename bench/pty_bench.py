#!/usr/bin/env python3
"""Wren-Slate against GNU nano, Vim and mg on a pseudo-terminal of 80x25.

The programs run side by side in one run, on a fresh pseudo-terminal each
time, with TERM=xterm-256color, LANG=C.UTF-8 and a fresh HOME. Every figure
is the median over repeated runs, with the ratio of ours to each peer's:

  start-up   fork+exec to the last byte of the first complete frame (ours:
             the main menu; the peers: their empty buffer), detected as the
             frame's own text followed by a quiet period that is not counted;
             the instructions from exec to the end when quit at that frame
             (valgrind's callgrind, one run: they hardly vary); and the bytes
             of that frame;
  memory     peak resident set of the program at its first frame and two
             repaints (VmHWM);
  repaints   the bytes of a full repaint: ours from the menu to the editor
             and back; the peers' redraw (Ctrl+L);
  typing     the same prose (bench/prose.txt) typed into a new bulletin
             (ours: "1" for New) or the peer's empty buffer with hard wrap at
             61 (the field of 16 rows scrolls about twenty times).
             Paced: each key waits for the reply to the one before, as a
             typist on a slow link would; this gives the bytes written to the
             terminal and the key-to-frame latency. Burst: all keys at once,
             as fast as the terminal takes them; this gives the time from
             the first key to the last frame. After the paced typing, the
             CPU time the program spent on it (user and system, the first
             field of each /proc/PID/task/TID/schedstat, all its threads),
             per key, the same for the thread that takes the keys alone,
             and its proportional
             set size (Pss of /proc/PID/smaps_rollup: the private pages and
             a share of those it shares with other processes).
  paste      6,000 characters of the prose, hard-wrapped at 60 columns as
             in a mail (line ends as a terminal pastes them, CR), pasted
             into the empty text in one write, bracketed (ESC [ 200 ~ ...
             ESC [ 201 ~) where the program turned the terminal's bracketed
             paste on, as a terminal does: the bytes written to the
             terminal until it is quiet, the CPU time the program spent on
             it, and the time from the paste to its last byte. The text
             check below says how much of it was saved word for word (a
             bulletin of 100 lines holds about 5,800 characters of it).
  9600 baud  what the paced run wrote, over a line of 9600 bit/s (ten bits
             a byte): from exec to an editable text (ours: the menu and the
             editor), and the keys of the prose's first line up to the end of
             the word that wraps.

The pseudo-terminal answers as xterm does the one query a program may send
that these figures depend on: whether it keeps left and right margins
(DECRQM of mode 69, which Wren-Slate asks where the description has xterm's
smglr): "known, reset". With the margins the field scrolls only its text
columns. The paced typing also runs on a pseudo-terminal that does not
answer (as tmux, GNU screen, VTE and most others), where a scroll has to
repair the striped side columns; the peers ask nothing, so theirs is a second
measurement of the same thing, in the same run.

The undo history's memory (bench_undo_memory) is ours only: the heap in use
after 10,000 keys typed into a new bulletin (the prose typed, then taken back
with Backspace, two and a half times over), with the history and without.

Generation (bench_generate) is ours only and is run on tmpfs and on the
disk of the current directory. The last rows time `--generate` of a one-line
.BUL of 512 MiB on tmpfs against `cat FILE > /dev/null`, both with the file
in the page cache (medians of --generate-runs runs).

Prints a table. Exit code 0 when every run completed, 1 otherwise.
"""

import argparse
import fcntl
import os
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

ROWS, COLS = 25, 80
F10 = b"\x1b[21~"


class Session:
    """One program on its own pseudo-terminal."""

    # xterm's answer to "ESC [ ? 69 $ p": mode 69 known and reset.
    MARGINS_QUERY = b"\x1b[?69$p"
    MARGINS_ANSWER = b"\x1b[?69;2$y"

    def __init__(self, argv, cwd, env, answers=True):
        self.answers = answers
        self.answered = 0
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        # posix_spawn (a vfork) rather than fork: a forked child would carry
        # this interpreter's resident pages into the peak memory measured.
        # As a new session's leader the child takes the terminal it opens
        # first as its controlling terminal.
        name = os.ttyname(slave)
        here = os.getcwd()
        os.chdir(cwd)
        try:
            self.t0 = time.perf_counter()
            pid = os.posix_spawn(argv[0], argv, env, setsid=True, file_actions=[
                (os.POSIX_SPAWN_OPEN, 0, name, os.O_RDWR, 0),
                (os.POSIX_SPAWN_DUP2, 0, 1),
                (os.POSIX_SPAWN_DUP2, 0, 2),
            ])
        finally:
            os.chdir(here)
        os.close(slave)
        self.pid = pid
        self.fd = master
        self.output = bytearray()
        self.last_byte = self.t0
        self.closed = False
        self.status = None
        self.rusage = None

    def _read(self, timeout):
        """Reads what is there within `timeout` seconds; False when nothing came."""
        if self.closed:
            time.sleep(timeout)
            return False
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(self.fd, 65536)
        except OSError:  # EIO: the child has closed the terminal
            data = b""
        if not data:
            self.closed = True
            return False
        self.output += data
        self.last_byte = time.perf_counter()
        if self.answers:
            asked = self.output.count(self.MARGINS_QUERY)
            for _ in range(asked - self.answered):
                os.write(self.fd, self.MARGINS_ANSWER)
            self.answered = asked
        return True

    def settle(self, quiet, predicate=None, timeout=10.0, need_output=True):
        """Reads until `predicate(output)` holds (and, with need_output, at
        least one byte has come) and then nothing has come for `quiet`
        seconds. Returns the time of the last byte, or None on timeout."""
        start_len = len(self.output)
        deadline = time.perf_counter() + timeout
        while time.perf_counter() < deadline:
            ok = predicate is None or predicate(self.output)
            if need_output and len(self.output) == start_len:
                ok = False
            if ok:
                if not self._read(quiet):
                    return self.last_byte
            elif not self._read(min(0.05, max(0.0, deadline - time.perf_counter()))):
                if self.closed:
                    break
        return None

    def send(self, data):
        view = memoryview(data)
        while view:
            _, writable, _ = select.select([self.fd], [self.fd], [], 1.0)
            self._read(0)
            if writable:
                n = os.write(self.fd, view[:512])
                view = view[n:]

    def wait(self, timeout=5.0):
        """Waits for the child to end, draining its output; kills it after
        `timeout`. Returns True when it ended by itself."""
        deadline = time.perf_counter() + timeout
        by_itself = True
        while True:
            pid, status, rusage = os.wait4(self.pid, os.WNOHANG)
            if pid:
                break
            if time.perf_counter() > deadline:
                os.kill(self.pid, signal.SIGKILL)
                by_itself = False
                deadline = float("inf")
            self._read(0.01)
        self.status = os.waitstatus_to_exitcode(status)
        self.rusage = rusage
        os.close(self.fd)
        return by_itself and self.status == 0


class Program:
    def __init__(self, name, argv, frame_texts, quit_keys, new_keys, leave_keys, repaint_keys,
                 setup=None):
        self.name = name
        self.argv = argv
        self.frame_texts = frame_texts  # byte strings that the first frame holds
        self.quit_keys = quit_keys  # from the first frame to the end
        self.new_keys = new_keys  # from the first frame to an empty text
        self.leave_keys = leave_keys  # from the typed text to the end
        # Two keys from the first frame that each repaint the whole screen and
        # come back to the first frame after both.
        self.repaint_keys = repaint_keys
        self.setup = setup  # setup(work, home)

    def first_frame(self, output):
        return all(t in output for t in self.frame_texts)


def fresh_dirs(program):
    home = tempfile.mkdtemp(prefix="wren-bench-home-")
    work = tempfile.mkdtemp(prefix="wren-bench-work-")
    if program.setup:
        program.setup(work, home)
    env = {
        "PATH": "/usr/bin:/bin",
        "HOME": home,
        "TERM": "xterm-256color",
        "LANG": "C.UTF-8",
        "LC_ALL": "C.UTF-8",
    }
    return home, work, env


def peak_resident_kib(pid):
    """The peak resident set of the program running as `pid` (VmHWM: of its
    own image only, unlike wait4's ru_maxrss, which counts the pages of the
    process that started it before the exec)."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return None


def thread_cpu_ns(pid, tid):
    """The CPU time of thread `tid` of `pid` so far, user and system, in
    nanoseconds (the first field of its schedstat: the time it ran on a
    processor)."""
    try:
        with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
            return int(f.read().split()[0])
    except (OSError, ValueError, IndexError):
        return None


def threads(pid):
    """The thread ids of `pid`, the main thread (`pid` itself) first."""
    try:
        tids = sorted(int(t) for t in os.listdir(f"/proc/{pid}/task"))
    except OSError:
        return []
    return [pid] + [t for t in tids if t != pid]


def cpu_ns(pid):
    """The CPU time of `pid` so far, all its threads, in nanoseconds."""
    values = [thread_cpu_ns(pid, t) for t in threads(pid)]
    return sum(v for v in values if v is not None) if values and values[0] is not None else None


def other_threads(pid):
    """For each thread of `pid` but the main one: (CPU ns so far, write(2)
    calls so far, the syscw of its io file)."""
    found = []
    for tid in threads(pid)[1:]:
        syscw = None
        try:
            with open(f"/proc/{pid}/task/{tid}/io") as f:
                for line in f:
                    if line.startswith("syscw:"):
                        syscw = int(line.split()[1])
        except OSError:
            pass
        found.append((thread_cpu_ns(pid, tid) or 0, syscw or 0))
    return found


def pss_kib(pid):
    """The proportional set size of `pid` now (KiB)."""
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def first_wrap_keys(prose):
    """How many keys of `prose` type its first line up to the end of the
    word that the hard wrap at 61 columns carries to the next line."""
    line = prose.split("\n")[0]
    width = 0
    for word in line.split(" "):
        end = width + len(word)
        if end > 61:
            return end
        width = end + 1
    return len(line)


def baud_seconds(nbytes, baud=9600):
    return None if nbytes is None else nbytes * 10 / baud


def startup_run(program, quiet):
    home, work, env = fresh_dirs(program)
    try:
        s = Session(program.argv, work, env)
        t = s.settle(quiet, program.first_frame)
        if t is None:
            s.wait(0.5)
            raise RuntimeError(f"{program.name}: no first frame; output {bytes(s.output[-300:])!r}")
        frame_ms = (t - s.t0) * 1000
        frame_bytes = len(s.output)
        repaints = []
        for keys in program.repaint_keys:
            before = len(s.output)
            s.send(keys)
            if s.settle(quiet) is None:
                raise RuntimeError(f"{program.name}: no reply to {keys!r}")
            repaints.append(len(s.output) - before)
        rss_kib = peak_resident_kib(s.pid)
        s.send(program.quit_keys)
        if not s.wait():
            raise RuntimeError(f"{program.name}: did not end with exit 0 after {program.quit_keys!r}")
        return {"startup_ms": frame_ms, "rss_kib": rss_kib, "frame_bytes": frame_bytes,
                "repaint_1": repaints[0], "repaint_2": repaints[1]}
    finally:
        shutil.rmtree(home, ignore_errors=True)
        shutil.rmtree(work, ignore_errors=True)


def instructions_run(program, valgrind, quiet):
    """The instructions the program runs from exec to its end when it is
    quit at its first frame, counted by callgrind (user space only, the
    dynamic loader included); None without valgrind."""
    if not valgrind:
        return None
    home, work, env = fresh_dirs(program)
    out = os.path.join(home, "callgrind.out")
    try:
        argv = [valgrind, "--tool=callgrind", f"--callgrind-out-file={out}"] + program.argv
        s = Session(argv, work, env)
        if s.settle(quiet, program.first_frame, timeout=60) is None:
            s.wait(0.5)
            raise RuntimeError(f"{program.name}: no first frame under callgrind")
        s.send(program.quit_keys)
        s.wait(30)
        with open(out) as f:
            for line in f:
                if line.startswith("summary:"):
                    return int(line.split()[1])
        return None
    finally:
        shutil.rmtree(home, ignore_errors=True)
        shutil.rmtree(work, ignore_errors=True)


def typing_run(program, keys, paced, key_quiet, quiet, answers=True, wrap_keys=0):
    home, work, env = fresh_dirs(program)
    try:
        s = Session(program.argv, work, env, answers)
        if s.settle(quiet, program.first_frame) is None:
            raise RuntimeError(f"{program.name}: no first frame")
        if program.new_keys:
            s.send(program.new_keys)
            if s.settle(quiet) is None:
                raise RuntimeError(f"{program.name}: no reply to {program.new_keys!r}")
        before = len(s.output)
        latencies = []
        wrap_bytes = None
        cpu_before = cpu_ns(s.pid)
        keys_thread_before = thread_cpu_ns(s.pid, s.pid)
        others_before = other_threads(s.pid)
        first_key = time.perf_counter()
        if paced:
            for i, k in enumerate(keys):
                sent = time.perf_counter()
                s.send(bytes([k]))
                t = s.settle(key_quiet, timeout=0.5)
                if t is not None:
                    latencies.append(t - sent)
                if i + 1 == wrap_keys:
                    wrap_bytes = len(s.output) - before
        else:
            s.send(keys)
        last = s.settle(quiet, timeout=30.0, need_output=False)
        cpu_after = cpu_ns(s.pid)
        keys_thread_after = thread_cpu_ns(s.pid, s.pid)
        # Ours: the recovery copies' writer, made at the first copy; its
        # write(2) calls are the copies (one each).
        others_after = other_threads(s.pid)
        pss = pss_kib(s.pid)
        typed_bytes = len(s.output) - before
        per_char = typed_bytes / len(keys)
        total_ms = ((last or s.last_byte) - first_key) * 1000
        text = None
        s.send(program.leave_keys)
        s.settle(quiet, need_output=False)
        ended = s.wait()
        saved = os.path.join(work, "TYPED.BUL")
        if os.path.exists(saved):
            with open(saved, "rb") as f:
                text = f.read().decode("cp437")
        cpu_per_key = keys_thread_per_key = None
        if cpu_before is not None and cpu_after is not None:
            cpu_per_key = (cpu_after - cpu_before) / 1000 / len(keys)
        if keys_thread_before is not None and keys_thread_after is not None:
            keys_thread_per_key = (keys_thread_after - keys_thread_before) / 1000 / len(keys)
        other_cpu = sum(c for c, _ in others_after) - sum(c for c, _ in others_before)
        copies = sum(w for _, w in others_after) - sum(w for _, w in others_before)
        typing_s = (last or s.last_byte) - first_key
        result = {
            "editable_bytes": before,
            "editable_9600_s": baud_seconds(before),
            "wrap_bytes": wrap_bytes,
            "wrap_9600_s": baud_seconds(wrap_bytes),
            "cpu_us_per_key": cpu_per_key,
            "keys_thread_us_per_key": keys_thread_per_key,
            "copies": copies,
            "copies_per_minute": copies * 60 / typing_s if typing_s > 0 else None,
            "us_per_copy": other_cpu / 1000 / copies if copies else None,
            "pss_kib": pss,
            "bytes": typed_bytes,
            "per_char": per_char,
            "total_ms": total_ms,
            "latency_ms": statistics.median(latencies) * 1000 if latencies else None,
            "text": text,
            "ended": ended,
        }
        return result
    finally:
        shutil.rmtree(home, ignore_errors=True)
        shutil.rmtree(work, ignore_errors=True)


def paste_text(prose, size=6000, width=60):
    """`size` characters of the prose's words, lines of at most `width`
    joined by LF, one empty line between paragraphs of ten lines."""
    words_ = prose.split()
    lines, line, i = [], "", 0
    total = 0
    while total < size:
        word = words_[i % len(words_)]
        i += 1
        if line and len(line) + 1 + len(word) > width:
            lines.append(line)
            total += len(line) + 1
            if len(lines) % 11 == 10:
                lines.append("")
                total += 1
            line = word
        else:
            line = word if not line else line + " " + word
    return "\n".join(lines)[:size].rsplit(" ", 1)[0]


PASTE_MODE_ON = b"\x1b[?2004h"
PASTE_MODE_OFF = b"\x1b[?2004l"


def paste_run(program, text, quiet):
    home, work, env = fresh_dirs(program)
    try:
        s = Session(program.argv, work, env)
        if s.settle(quiet, program.first_frame) is None:
            raise RuntimeError(f"{program.name}: no first frame")
        if program.new_keys:
            s.send(program.new_keys)
            if s.settle(quiet) is None:
                raise RuntimeError(f"{program.name}: no reply to {program.new_keys!r}")
        bracketed = s.output.rfind(PASTE_MODE_ON) > s.output.rfind(PASTE_MODE_OFF)
        data = text.replace("\n", "\r").encode("ascii")
        if bracketed:
            data = b"\x1b[200~" + data + b"\x1b[201~"
        before = len(s.output)
        cpu_before = cpu_ns(s.pid)
        sent = time.perf_counter()
        s.send(data)
        last = s.settle(quiet, timeout=30.0, need_output=False)
        cpu_after = cpu_ns(s.pid)
        pasted_bytes = len(s.output) - before
        s.send(program.leave_keys)
        s.settle(quiet, need_output=False)
        ended = s.wait()
        saved = os.path.join(work, "TYPED.BUL")
        saved_text = None
        if os.path.exists(saved):
            with open(saved, "rb") as f:
                saved_text = f.read().decode("cp437")
        return {
            "bytes": pasted_bytes,
            "cpu_ms": None if cpu_before is None or cpu_after is None
            else (cpu_after - cpu_before) / 1e6,
            "total_ms": ((last or s.last_byte) - sent) * 1000,
            "bracketed": bracketed,
            "text": saved_text,
            "ended": ended,
        }
    finally:
        shutil.rmtree(home, ignore_errors=True)
        shutil.rmtree(work, ignore_errors=True)


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def words(text):
    return " ".join(text.split())


def run_undo_memory(path, prose_path):
    out = subprocess.run([path, prose_path], capture_output=True, text=True, check=True).stdout
    return dict(line.split() for line in out.splitlines() if line.strip())


def run_generate(path):
    figures = {}
    for label, base in (("tmpfs", "/dev/shm"), ("disk", os.getcwd())):
        if not os.path.isdir(base):
            continue
        d = tempfile.mkdtemp(prefix="wren-bench-gen-", dir=base)
        try:
            out = subprocess.run([path, d], check=True, capture_output=True, text=True).stdout
            values = dict(line.split(" ", 1) for line in out.splitlines())
            figures[label] = values
        finally:
            shutil.rmtree(d, ignore_errors=True)
    return figures


def run_generate_large(ours, runs, size=512 << 20):
    """`ours --generate` of a one-line .BUL of `size` bytes on tmpfs and
    `cat` of it, in milliseconds (medians), with the file in the page cache."""
    if not os.path.isdir("/dev/shm"):
        return None
    d = tempfile.mkdtemp(prefix="wren-bench-big-", dir="/dev/shm")
    try:
        with open(os.path.join(d, "Wrenslt.CFG"), "wb") as f:
            f.write(b"The Lantern Hollow Board\r\n")
        name = os.path.join(d, "BIG.BUL")
        chunk = (b"the board opens at nine tonight " * 4096)[: 1 << 17]
        with open(name, "wb") as f:
            for _ in range(size // len(chunk)):
                f.write(chunk)
        def timed(argv, stdout):
            t = time.perf_counter()
            subprocess.run(argv, check=True, cwd=d, stdout=stdout, stderr=subprocess.DEVNULL)
            return (time.perf_counter() - t) * 1000
        with open(os.devnull, "wb") as null:
            gen, cat = [], []
            for _ in range(runs):
                gen.append(timed([ours, "--generate", "BIG.BUL"], null))
                cat.append(timed(["cat", "BIG.BUL"], null))
        return {"generate_ms": statistics.median(gen), "cat_ms": statistics.median(cat)}
    finally:
        shutil.rmtree(d, ignore_errors=True)


def fmt(value, digits=1):
    if value is None:
        return "-"
    if isinstance(value, int) or digits == 0:
        return f"{int(round(value)):,}"
    return f"{value:,.{digits}f}"


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--ours", required=True, help="the wren-slate program")
    ap.add_argument("--nano", default=shutil.which("nano") or "/usr/bin/nano")
    ap.add_argument("--vim", default=shutil.which("vim") or "/usr/bin/vim")
    ap.add_argument("--mg", default=shutil.which("mg") or "/usr/bin/mg")
    ap.add_argument("--valgrind", default=shutil.which("valgrind"),
                    help="for the start-up's instruction count; none to leave it out")
    ap.add_argument("--generate", help="the bench_generate program")
    ap.add_argument("--undo-memory", help="the bench_undo_memory program")
    ap.add_argument("--prose", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "prose.txt"))
    ap.add_argument("--runs", type=int, default=11, help="start-up runs per program")
    ap.add_argument("--typing-runs", type=int, default=3, help="typing runs per program and mode")
    ap.add_argument("--quiet-ms", type=float, default=250, help="quiet period that ends a frame")
    ap.add_argument("--key-quiet-ms", type=float, default=5, help="quiet period after each paced key")
    ap.add_argument("--generate-runs", type=int, default=5,
                    help="runs of --generate on a 512 MiB one-line file; 0 to leave it out")
    args = ap.parse_args()

    with open(args.prose, encoding="ascii") as f:
        prose = f.read().rstrip("\n")
    keys = prose.replace("\n", "\r").encode("ascii")
    wrap_keys = first_wrap_keys(prose)
    pasted = paste_text(prose)
    quiet = args.quiet_ms / 1000
    key_quiet = args.key_quiet_ms / 1000

    ours_path = os.path.abspath(args.ours)
    version = subprocess.run([ours_path, "--version"], capture_output=True, text=True).stdout.strip()
    def first_line(argv):
        out = subprocess.run(argv, capture_output=True, text=True)
        return (out.stdout or out.stderr).split("\n")[0].strip()

    def ours_setup(work, home):
        with open(os.path.join(work, "Wrenslt.CFG"), "wb") as f:
            f.write(b"The Lantern Hollow Board\r\n")

    ours = Program(
        "ours",
        [ours_path],
        [b"Written by Otto Brenvik", b"Wren-Slate v1.00.g", b"Quit"],
        quit_keys=b"q",
        new_keys=b"1",
        # Leave the editor, Save as TYPED (F10 accepts the dialog), quit.
        leave_keys=F10 + b"5" + b"TYPED" + F10 + b"q",
        repaint_keys=(b"1", F10),
        setup=ours_setup,
    )
    nano = Program(
        "nano",
        [args.nano, "-I", "--breaklonglines", "--fill=61"],
        [b"GNU nano", b"Exit"],
        quit_keys=b"\x18",
        new_keys=b"",
        # ^X, yes to saving, the name, Enter.
        leave_keys=b"\x18" + b"y" + b"TYPED.BUL\r",
        repaint_keys=(b"\x0c", b"\x0c"),
    )
    vim = Program(
        "vim",
        # No vimrc, viminfo or swap file; text width 61 wraps while typing.
        [args.vim, "-u", "NONE", "-i", "NONE", "-n", "-N", "-c", "set tw=61"],
        [b"~"],
        quit_keys=b":qa!\r",
        new_keys=b"i",
        leave_keys=b"\x1b:wq TYPED.BUL\r",
        repaint_keys=(b"\x0c", b"\x0c"),
    )

    def mg_setup(work, home):
        with open(os.path.join(home, ".mg"), "w") as f:
            f.write("set-fill-column 61\nauto-fill-mode\n")

    mg = Program(
        "mg",
        [args.mg, "-n"],  # no backup files; fill column and auto-fill from ~/.mg
        [b"*scratch*", b"fill)"],
        quit_keys=b"\x18\x03",
        new_keys=b"",
        # Write file, the name (after the directory it offers), yes to the
        # final line end, quit.
        leave_keys=b"\x18\x17" + b"TYPED.BUL\r" + b"y" + b"\x18\x03",
        repaint_keys=(b"\x0c", b"\x0c"),
        setup=mg_setup,
    )
    programs = (ours, nano, vim, mg)
    versions = {
        "ours": version,
        "nano": first_line([args.nano, "--version"]),
        "vim": first_line([args.vim, "--version"]),
        "mg": "mg (Debian package " + first_line(["dpkg-query", "-W", "-f=${Version}", "mg"]) + ")",
    }

    results = {}
    failures = []
    for program in programs:
        r = {"startup": [], "instructions": [], "typing_paced": [], "typing_burst": [],
             "typing_silent": []}
        for _ in range(args.runs):
            try:
                r["startup"].append(startup_run(program, quiet))
            except RuntimeError as e:
                failures.append(str(e))
        try:
            valgrind = None if args.valgrind in (None, "", "none") else args.valgrind
            r["instructions"] = [{"count": instructions_run(program, valgrind, quiet)}]
        except RuntimeError as e:
            failures.append(str(e))
            r["instructions"] = []
        for mode in ("typing_paced", "typing_burst", "typing_silent"):
            for _ in range(args.typing_runs):
                try:
                    r[mode].append(typing_run(program, keys, mode != "typing_burst", key_quiet, quiet,
                                              answers=mode != "typing_silent", wrap_keys=wrap_keys))
                except RuntimeError as e:
                    failures.append(str(e))
        r["paste"] = []
        for _ in range(args.typing_runs):
            try:
                r["paste"].append(paste_run(program, pasted, quiet))
            except RuntimeError as e:
                failures.append(str(e))
        results[program.name] = r

    def fig(name, key, section):
        return median([x[key] for x in results[name][section]])

    rows = [
        ("start-up: exec to first frame (ms)", "startup_ms", "startup", 1),
        ("start-up: instructions, exec to quit at first frame", "count", "instructions", 0),
        ("start-up: bytes of the first frame", "frame_bytes", "startup", 0),
        ("peak resident memory (KiB)", "rss_kib", "startup", 0),
        ("full repaint 1, bytes (ours: menu to editor)", "repaint_1", "startup", 0),
        ("full repaint 2, bytes (ours: editor to menu)", "repaint_2", "startup", 0),
        ("typing 2,000 chars, paced: bytes to terminal", "bytes", "typing_paced", 0),
        ("typing, paced: bytes per character", "per_char", "typing_paced", 2),
        ("typing, paced: CPU per key (us)", "cpu_us_per_key", "typing_paced", 1),
        ("typing, paced: CPU per key, the keys' thread (us)", "keys_thread_us_per_key",
         "typing_paced", 1),
        ("typing, paced: PSS after typing (KiB)", "pss_kib", "typing_paced", 0),
        ("typing, paced: key to frame, median (ms)", "latency_ms", "typing_paced", 2),
        ("no margins answer: typing, bytes per character", "per_char", "typing_silent", 2),
        ("no margins answer: typing, CPU per key (us)", "cpu_us_per_key", "typing_silent", 1),
        ("no margins answer: PSS after typing (KiB)", "pss_kib", "typing_silent", 0),
        ("no margins answer: key to frame, median (ms)", "latency_ms", "typing_silent", 2),
        ("9600 baud: exec to editable (s)", "editable_9600_s", "typing_paced", 2),
        ("9600 baud: one typed line that wraps (s)", "wrap_9600_s", "typing_paced", 2),
        ("9600 baud, no margins answer: line that wraps (s)", "wrap_9600_s", "typing_silent", 2),
        ("typing 2,000 chars, burst: first key to last frame (ms)", "total_ms", "typing_burst", 1),
        ("typing 2,000 chars, burst: bytes to terminal", "bytes", "typing_burst", 0),
        ("paste 6,000 chars: bytes to terminal", "bytes", "paste", 0),
        ("paste 6,000 chars: CPU (ms)", "cpu_ms", "paste", 2),
        ("paste 6,000 chars: paste to last byte (ms)", "total_ms", "paste", 1),
    ]
    peers = [p.name for p in programs if p.name != "ours"]
    print(f"{version} against " + "; ".join(versions[p] for p in peers))
    print(f"pseudo-terminal {COLS}x{ROWS}, TERM=xterm-256color; medians of {args.runs} start-up runs "
          f"and {args.typing_runs} typing runs per mode; prose {len(prose)} characters; "
          f"the peers' repaints are their redraw (Ctrl+L)")
    print()
    width = max(len(r[0]) for r in rows) + 2
    header = f"{'figure':<{width}}{'ours':>11}" + "".join(f"{p:>11}" for p in peers)
    header += "".join(f"{'/' + p:>8}" for p in peers)
    print(header)
    print("-" * len(header))
    for label, key, section, digits in rows:
        a = fig("ours", key, section)
        line = f"{label:<{width}}{fmt(a, digits):>11}"
        values = [fig(p, key, section) for p in peers]
        line += "".join(f"{fmt(b, digits):>11}" for b in values)
        line += "".join(f"{(f'{a / b:.2f}' if a is not None and b else '-'):>8}" for b in values)
        print(line)
    blank = "".join(f"{'-':>11}" for _ in peers) + "".join(f"{'-':>8}" for _ in peers)
    paced = results["ours"]["typing_paced"]
    if paced and fig("ours", "copies", "typing_paced"):
        print(f"(ours, paced typing: {fmt(fig('ours', 'copies', 'typing_paced'), 0)} recovery copies, "
              f"{fmt(fig('ours', 'copies_per_minute', 'typing_paced'), 1)} a minute, "
              f"{fmt(fig('ours', 'us_per_copy', 'typing_paced'), 1)} us of CPU each on the writer's "
              f"thread; bench/recovery_bench.py compares a build without them)")

    if args.undo_memory:
        undo = run_undo_memory(os.path.abspath(args.undo_memory), args.prose)
        print(f"{'10,000 typed keys: heap, no undo history (KiB)':<{width}}"
              f"{fmt(float(undo['undo_heap_without_kib']), 1):>11}{blank}")
        print(f"{'10,000 typed keys: heap, with undo history (KiB)':<{width}}"
              f"{fmt(float(undo['undo_heap_with_kib']), 1):>11}{blank}")
        print(f"(the history counts {undo['undo_history_kib']} KiB in {undo['undo_steps']} steps; "
              f"its bound is 1,024 KiB)")
    if args.generate:
        gen = run_generate(os.path.abspath(args.generate))
        for label, values in gen.items():
            print(f"{'generation, 100 lines, ' + label + ': per call (us)':<{width}}"
                  f"{fmt(float(values['generate_us']), 1):>11}{blank}")
        if gen:
            any_values = next(iter(gen.values()))
            print(f"{'generation: bytes alone, no files (us)':<{width}}"
                  f"{fmt(float(any_values['generate_bytes_only_us']), 1):>11}{blank}")
            print(f"(NEWS.ASC {any_values['asc_bytes']} bytes, NEWS.ANS {any_values['ans_bytes']} bytes)")
    if args.generate_runs > 0:
        big = run_generate_large(ours_path, args.generate_runs)
        if big:
            print(f"{'--generate, 512 MiB one-line .BUL, tmpfs (ms)':<{width}}"
                  f"{fmt(big['generate_ms'], 1):>11}{blank}")
            print(f"{'cat of it > /dev/null (ms); --generate / cat':<{width}}"
                  f"{fmt(big['cat_ms'], 1):>11}  ({big['generate_ms'] / big['cat_ms']:.2f} x cat)")

    print()
    expected = words(prose)
    for name in [p.name for p in programs]:
        for mode in ("typing_paced", "typing_burst", "typing_silent"):
            if not results[name][mode]:
                continue
            texts = [x["text"] for x in results[name][mode]]
            checked = [t for t in texts if t is not None]
            good = sum(1 for t in checked if words(t) == expected)
            widths = [max(len(l) for l in t.splitlines()) for t in checked if t.strip()]
            widest = f", widest line {max(widths)}" if widths else ""
            print(f"text check {name}, {mode.split('_')[1]}: {good} of {len(texts)} runs saved "
                  f"the prose word for word{widest}")
    expected_paste = words(pasted)
    for name in [p.name for p in programs]:
        runs = results[name]["paste"]
        if not runs:
            continue
        # What a bulletin of 100 lines holds of it: a beginning, word for word.
        kept = [words(x["text"]) for x in runs if x["text"] is not None]
        good = [k for k in kept if k and expected_paste.startswith(k)]
        marked = "bracketed" if all(x["bracketed"] for x in runs) else "as keys"
        most = max((len(k) for k in good), default=0)
        print(f"text check {name}, paste ({marked}): {len(good)} of {len(runs)} runs saved the "
              f"paste's beginning word for word, {most} of its {len(expected_paste)} characters")
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
