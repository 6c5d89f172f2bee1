#!/usr/bin/env python3
"""Bytes the terminal backend writes while a 500-character paragraph is typed
into the editor.

Runs the program on an 80x25 pseudo-terminal (TERM=xterm-256color,
LANG=C.UTF-8, a scratch directory with its own configuration file), opens a
new bulletin with "1", then types the paragraph one key at a time, waiting
for each key's reply before sending the next. Prints the bytes written to the
terminal while the editor page was painted, and while the paragraph was
typed: in total, per key, and for the keys that moved a word to the next line.

usage: bench/editor_typing_bytes.py path/to/wren-slate
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_bench import F10, Session  # noqa: E402

WORDS = ("the board keeps its callers informed with short bulletins about file areas "
         "door games net mail and the next meeting of the sysops").split()


def paragraph(length):
    text, i = "", 0
    while len(text) < length:
        text += WORDS[i % len(WORDS)] + " "
        i += 1
    return text[:length]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    program = os.path.realpath(sys.argv[1])
    text = paragraph(500)
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "Wrenslt.CFG"), "wb") as f:
            f.write(b"Night Owl BBS\r\n")
        env = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "HOME": work,
               "PATH": "/usr/bin:/bin"}
        s = Session([program], work, env)
        if s.settle(0.3, lambda output: b"New Bulletin" in output) is None:
            sys.exit("the main menu did not appear")

        def reply(keys, quiet):
            """The number of bytes written in reply to `keys`."""
            start = len(s.output)
            s.send(keys)
            s.settle(quiet)
            return len(s.output) - start

        page = reply(b"1", 0.3)
        per_key = [reply(ch.encode(), 0.03) for ch in text]
        reply(F10, 0.3)
        s.send(b"q")
        s.wait()
    total = sum(per_key)
    plain = sorted(per_key)[len(per_key) // 2]
    big = [n for n in per_key if n > plain]
    print(f"editor page painted: {page} bytes")
    print(f"typing {len(text)} characters: {total} bytes, {total / len(text):.1f} per key "
          f"(median {plain}, largest {max(per_key)})")
    print(f"keys whose reply was larger than the median (a word moved to the next line): {len(big)}, "
          f"{sum(big)} bytes together")


if __name__ == "__main__":
    main()
