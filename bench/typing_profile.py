#!/usr/bin/env python3
"""Where the time of a typed key goes: the prose of bench/prose.txt typed,
paced, into a new bulletin (or mg's empty buffer, with --mg), once as the
benchmark types it and once under a tool.

  cpu        CPU per key (user+system, every thread's schedstat) and, from
             /proc/PID/stat, its split into user and system time;
  callgrind  instructions per key in user space: callgrind runs the whole
             session twice, typing the prose and typing nothing, and the
             difference over the keys is given, for the thread that takes
             the keys and for the others (ours: the recovery copies'
             writer); the output files of the run with the prose are kept
             (--out, one a thread: OUT-01 the keys') for callgrind_annotate;
  strace     system calls per key (a trace a thread, strace -ff, the same
             difference), for the keys' thread and for the others.

Each key waits for its reply and then for a quiet period (--key-quiet-ms),
long enough under a tool for the program to finish its frame, so that every
key is read and painted on its own.

usage: bench/typing_profile.py [--mg PATH] [--keys N] {cpu,callgrind,strace} PROGRAM
"""

import argparse
import glob
import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_bench import F10, Session, cpu_ns  # noqa: E402


def user_system_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]), int(fields[12])  # utime, stime (clock ticks)


def session(args, keys, wrapper):
    """Runs one typing session; returns (cpu ns, user ticks, system ticks)
    spent on the keys, measured on the program's process."""
    home = tempfile.mkdtemp(prefix="wren-prof-home-")
    work = tempfile.mkdtemp(prefix="wren-prof-work-")
    try:
        env = {"PATH": "/usr/bin:/bin", "HOME": home, "TERM": "xterm-256color",
               "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
        if args.mg:
            with open(os.path.join(home, ".mg"), "w") as f:
                f.write("set-fill-column 61\nauto-fill-mode\n")
            argv, ready, new, leave = [args.mg, "-n"], b"fill)", b"", b"\x18\x03" + b"no\r"
        else:
            with open(os.path.join(work, "Wrenslt.CFG"), "wb") as f:
                f.write(b"The Lantern Hollow Board\r\n")
            argv, ready, new = [os.path.abspath(args.program)], b"Quit", b"1"
            # Leave the editor and quit (the unsaved text is kept in a file).
            leave = F10 + b"q"
        s = Session(wrapper + argv, work, env)
        timeout = 120 if wrapper else 10
        if s.settle(args.quiet, lambda out: ready in out, timeout=timeout) is None:
            sys.exit(f"no first frame: {bytes(s.output[-200:])!r}")
        if new:
            s.send(new)
            s.settle(args.quiet, timeout=timeout)
        cpu0, (u0, s0) = cpu_ns(s.pid), user_system_ticks(s.pid)
        for k in keys:
            s.send(bytes([k]))
            s.settle(args.key_quiet, timeout=5.0)
        s.settle(args.quiet, need_output=False, timeout=timeout)
        cpu1, (u1, s1) = cpu_ns(s.pid), user_system_ticks(s.pid)
        s.send(leave)
        s.settle(args.quiet, need_output=False, timeout=timeout)
        if not s.wait(timeout):
            sys.exit(f"did not end by itself: {bytes(s.output[-200:])!r}")
        return cpu1 - cpu0, u1 - u0, s1 - s0
    finally:
        shutil.rmtree(home, ignore_errors=True)
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("tool", choices=("cpu", "callgrind", "strace"))
    ap.add_argument("program", nargs="?", help="the wren-slate program (not with --mg)")
    ap.add_argument("--mg", help="profile mg instead")
    ap.add_argument("--keys", type=int, default=0, help="type only the first N keys")
    ap.add_argument("--runs", type=int, default=3, help="cpu: sessions (their median is given)")
    ap.add_argument("--out", default="callgrind.typing", help="callgrind: output file of the typing run")
    ap.add_argument("--quiet-ms", type=float, default=300)
    ap.add_argument("--key-quiet-ms", type=float, default=None,
                    help="quiet after each key (5 for cpu, 40 under a tool)")
    args = ap.parse_args()
    if not args.program and not args.mg:
        ap.error("a program or --mg is needed")
    args.quiet = args.quiet_ms / 1000
    kq = args.key_quiet_ms if args.key_quiet_ms is not None else (5 if args.tool == "cpu" else 40)
    args.key_quiet = kq / 1000
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "prose.txt"), encoding="ascii") as f:
        keys = f.read().rstrip("\n").replace("\n", "\r").encode("ascii")
    if args.keys:
        keys = keys[: args.keys]
    n = len(keys)

    if args.tool == "cpu":
        runs = sorted((session(args, keys, []) for _ in range(args.runs)), key=lambda r: r[0])
        cpu, user, system = runs[len(runs) // 2]
        hz = os.sysconf("SC_CLK_TCK")
        print(f"{n} keys, {args.runs} runs: CPU per key {cpu / 1000 / n:.1f} us (median; all: "
              + ", ".join(f"{r[0] / 1000 / n:.1f}" for r in runs) + ")")
        print(f"  of the median run: user {user * 1e6 / hz / n:.1f} us, system {system * 1e6 / hz / n:.1f} us "
              f"per key (clock ticks of 1/{hz} s)")
        return
    valgrind, strace = shutil.which("valgrind"), shutil.which("strace")
    with tempfile.TemporaryDirectory() as d:
        def measure(typed, out):
            """{"keys": {name: count}, "others": {name: count}}: the
            instructions (callgrind) or the calls of each name (strace) of
            the thread that takes the keys and of the others."""
            for old in glob.glob(glob.escape(out) + "*"):
                os.remove(old)
            if args.tool == "callgrind":
                session(args, typed, [valgrind, "--tool=callgrind", "--separate-threads=yes",
                                      f"--callgrind-out-file={out}"])
                found = {"keys": {}, "others": {}}
                for path in sorted(glob.glob(glob.escape(out) + "-[0-9]*")):
                    with open(path) as f:
                        for line in f:
                            if line.startswith("summary:"):
                                side = found["keys" if path.endswith("-01") else "others"]
                                side["instructions"] = side.get("instructions", 0) + int(line.split()[1])
                if not found["keys"]:
                    sys.exit("no summary in the callgrind output")
                return found
            session(args, typed, [strace, "-ff", "-o", out])
            found = {"keys": {}, "others": {}}
            traces = sorted(glob.glob(glob.escape(out) + ".[0-9]*"), key=lambda p: int(p.rsplit(".", 1)[1]))
            for path in traces:
                calls = {}
                with open(path) as f:
                    for line in f:
                        m = re.match(r"(?:<\.\.\. )?(\w+)[( ]", line)
                        if m and not line.startswith("+++") and "resumed>" not in line[:40]:
                            calls[m.group(1)] = calls.get(m.group(1), 0) + 1
                # The program's own thread is the one that ran it.
                side = found["keys" if "execve" in calls else "others"]
                for name, count in calls.items():
                    side[name] = side.get(name, 0) + count
            return found

        empty = measure(b"", os.path.join(d, "empty.out"))
        full = measure(keys, os.path.abspath(args.out) if args.tool == "callgrind" else os.path.join(d, "full.out"))
    for side, label in (("keys", "the thread that takes the keys"), ("others", "the other threads")):
        print(f"{label}:")
        a, b = full[side], empty[side]
        names = sorted(set(a) | set(b), key=lambda k: -(a.get(k, 0) - b.get(k, 0)))
        total = 0
        for name in names:
            diff = a.get(name, 0) - b.get(name, 0)
            total += diff
            if diff:
                print(f"{name:>20}: {diff / n:10.2f} per key ({a.get(name, 0)} with the keys, "
                      f"{b.get(name, 0)} without)")
        if args.tool == "strace":
            print(f"{'all calls':>20}: {total / n:10.2f} per key")


if __name__ == "__main__":
    main()
