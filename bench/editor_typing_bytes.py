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

import fcntl
import os
import select
import struct
import sys
import tempfile
import termios
import time

ROWS, COLS = 25, 80
F10 = b"\x1b[21~"
WORDS = ("the board keeps its callers informed with short bulletins about file areas "
         "door games net mail and the next meeting of the sysops").split()


def paragraph(length):
    text, i = "", 0
    while len(text) < length:
        text += WORDS[i % len(WORDS)] + " "
        i += 1
    return text[:length]


class Pty:
    def __init__(self, argv, cwd):
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        env = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "HOME": cwd,
               "PATH": "/usr/bin:/bin"}
        pid = os.fork()
        if pid == 0:
            try:
                os.close(master)
                os.setsid()
                fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
                for fd in (0, 1, 2):
                    os.dup2(slave, fd)
                os.chdir(cwd)
                os.execve(argv[0], argv, env)
            finally:
                os._exit(127)
        os.close(slave)
        self.pid, self.fd = pid, master

    def settle(self, quiet=0.15, timeout=5.0):
        """Reads until nothing has come for `quiet` seconds; returns the bytes."""
        out = bytearray()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.fd], [], [], quiet)
            if not ready:
                if out:
                    break
                continue
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            out += chunk
        return bytes(out)

    def send(self, data):
        os.write(self.fd, data)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    program = os.path.realpath(sys.argv[1])
    text = paragraph(500)
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "Wrenslt.CFG"), "wb") as f:
            f.write(b"Night Owl BBS\r\n")
        p = Pty([program], work)
        menu = p.settle(quiet=0.3)
        if b"New Bulletin" not in menu:
            sys.exit("the main menu did not appear")
        p.send(b"1")
        page = p.settle(quiet=0.3)
        per_key = []
        for ch in text:
            p.send(ch.encode())
            per_key.append(len(p.settle(quiet=0.03)))
        p.send(F10)
        p.settle(quiet=0.3)
        p.send(b"q")
        p.settle(quiet=0.3)
        os.waitpid(p.pid, 0)
    total = sum(per_key)
    plain = sorted(per_key)[len(per_key) // 2]
    big = [n for n in per_key if n > plain]
    print(f"editor page painted: {len(page)} bytes")
    print(f"typing {len(text)} characters: {total} bytes, {total / len(text):.1f} per key "
          f"(median {plain}, largest {max(per_key)})")
    print(f"keys whose reply was larger than the median (a word moved to the next line): {len(big)}, "
          f"{sum(big)} bytes together")


if __name__ == "__main__":
    main()
