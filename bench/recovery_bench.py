#!/usr/bin/env python3
"""What the recovery copy of unsaved text costs typing.

usage: bench/recovery_bench.py [--runs N] [--pace-ms MS] PROGRAM [WITHOUT] [NAME=PATH ...]

Types the prose of bench/prose.txt into a new bulletin of PROGRAM, paced (each
key waits for the reply to the one before, as pty_bench.py's paced typing),
on a pseudo-terminal of 80x25, with a fresh HOME, whose state directory takes
the copies. WITHOUT, when given, is a build of the program without recovery
copies, run the same way; NAME=PATH adds a column for any other build. The
runs of the builds alternate, so that a machine whose load drifts weighs on
all alike. For each, the medians of N runs of:

  bytes       written to the terminal while typing
  CPU         per key: the thread that takes the keys, and every thread
              (/proc/PID/task/TID/schedstat, user and system)
  latency     from a key to the last byte of its frame, median and 90th
              percentile
  copies      the writes of the recovery copy (the write(2) calls of the
              writer's thread), a minute of the typing, and the CPU each
              takes on that thread

--pace-ms MS waits MS between keys beyond the reply (0: none, the fastest
paced typing; 200 is a brisk typist, five keys a second). Prints a table;
exit code 0 when every run completed.
"""

import argparse
import os
import shutil
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_bench import (F10, Program, Session, cpu_ns, fmt, fresh_dirs,  # noqa: E402
                       other_threads, thread_cpu_ns)


def program(name, path):
    def setup(work, home):
        with open(os.path.join(work, "Wrenslt.CFG"), "wb") as f:
            f.write(b"The Lantern Hollow Board\r\n")

    # Leave the editor, Save as TYPED (F10 accepts the dialog), quit.
    return Program(name, [os.path.abspath(path)], [b"Written by Otto Brenvik", b"Quit"], b"q", b"1",
                   F10 + b"5" + b"TYPED" + F10 + b"q", (b"1", F10), setup=setup)


def run(prog, keys, pace, quiet, key_quiet):
    home, work, env = fresh_dirs(prog)
    try:
        s = Session(prog.argv, work, env)
        if s.settle(quiet, prog.first_frame) is None:
            raise RuntimeError(f"{prog.name}: no first frame")
        s.send(prog.new_keys)
        if s.settle(quiet) is None:
            raise RuntimeError(f"{prog.name}: no editor")
        before = len(s.output)
        cpu0, keys0, others0 = cpu_ns(s.pid), thread_cpu_ns(s.pid, s.pid), other_threads(s.pid)
        latencies = []
        start = time.perf_counter()
        for k in keys:
            sent = time.perf_counter()
            s.send(bytes([k]))
            t = s.settle(key_quiet, timeout=0.5)
            if t is not None:
                latencies.append(t - sent)
            if pace:
                time.sleep(pace)
        s.settle(quiet, timeout=30.0, need_output=False)
        typing_s = time.perf_counter() - start
        cpu1, keys1, others1 = cpu_ns(s.pid), thread_cpu_ns(s.pid, s.pid), other_threads(s.pid)
        typed = len(s.output) - before
        s.send(prog.leave_keys)
        s.settle(quiet, need_output=False)
        if not s.wait():
            raise RuntimeError(f"{prog.name}: did not end")
        copies = sum(w for _, w in others1) - sum(w for _, w in others0)
        writer_ns = sum(c for c, _ in others1) - sum(c for c, _ in others0)
        latencies.sort()
        return {
            "bytes": typed,
            "keys_thread_us": (keys1 - keys0) / 1000 / len(keys),
            "process_us": (cpu1 - cpu0) / 1000 / len(keys),
            "latency_ms": statistics.median(latencies) * 1000,
            "latency_p90_ms": latencies[int(len(latencies) * 0.9)] * 1000,
            "copies": copies,
            "copies_per_minute": copies * 60 / typing_s,
            "us_per_copy": writer_ns / 1000 / copies if copies else None,
            "copies_ms_per_minute": writer_ns / 1e6 * 60 / typing_s,
        }
    finally:
        shutil.rmtree(home, ignore_errors=True)
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("program")
    ap.add_argument("others", nargs="*", help="WITHOUT, then NAME=PATH")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--pace-ms", type=float, default=0)
    ap.add_argument("--keys", type=int, default=0, help="type only the first N keys")
    ap.add_argument("--quiet-ms", type=float, default=250)
    ap.add_argument("--key-quiet-ms", type=float, default=5)
    args = ap.parse_args()
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "prose.txt"), encoding="ascii") as f:
        keys = f.read().rstrip("\n").replace("\n", "\r").encode("ascii")
    if args.keys:
        keys = keys[: args.keys]
    progs = [program("with copies", args.program)]
    for i, other in enumerate(args.others):
        name, _, path = other.rpartition("=") if "=" in other else ("without" if i == 0 else f"build {i + 1}", "", other)
        progs.append(program(name, path))
    results = {p.name: [] for p in progs}
    failures = []
    for _ in range(args.runs):
        for p in progs:
            try:
                results[p.name].append(run(p, keys, args.pace_ms / 1000, args.quiet_ms / 1000,
                                           args.key_quiet_ms / 1000))
            except RuntimeError as e:
                failures.append(str(e))

    def med(name, key):
        values = [r[key] for r in results[name] if r[key] is not None]
        return statistics.median(values) if values else None

    def spread(name, key, digits):
        values = [r[key] for r in results[name] if r[key] is not None]
        return f"{fmt(min(values), digits)}-{fmt(max(values), digits)}" if values else "-"

    rows = [
        ("bytes to the terminal", "bytes", 0),
        ("CPU per key, the keys' thread (us)", "keys_thread_us", 1),
        ("CPU per key, every thread (us)", "process_us", 1),
        ("key to frame, median (ms)", "latency_ms", 3),
        ("key to frame, 90th percentile (ms)", "latency_p90_ms", 3),
        ("recovery copies written", "copies", 0),
        ("recovery copies a minute", "copies_per_minute", 1),
        ("CPU per copy, the writer's thread (us)", "us_per_copy", 1),
        ("CPU of the copies a minute of typing (ms)", "copies_ms_per_minute", 1),
    ]
    print(f"{len(keys)} keys typed, paced, {args.pace_ms:g} ms between keys beyond the reply; "
          f"medians of {args.runs} runs (the range of the runs in brackets)")
    width = max(len(r[0]) for r in rows) + 2
    cells = {label: [f"{fmt(med(p.name, key), digits)} [{spread(p.name, key, digits)}]" for p in progs]
             for label, key, digits in rows}
    widths = [max([len(p.name)] + [len(c[i]) for c in cells.values()]) + 3 for i, p in enumerate(progs)]
    print(f"{'figure':<{width}}" + "".join(f"{p.name:>{w}}" for p, w in zip(progs, widths)))
    for label, _, _ in rows:
        print(f"{label:<{width}}" + "".join(f"{c:>{w}}" for c, w in zip(cells[label], widths)))
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
