#!/usr/bin/env python3
"""Times how long kunnat takes to end after a lone Esc at the menu, against X.

Usage: esc_timing.py PATH_TO_KUNNAT DIRECTORY_WITH_DATA [RUNS]

Runs the program under a pseudo-terminal in DIRECTORY_WITH_DATA, waits for the menu, sends the
key and measures until the process has exited. Prints the median of each, in milliseconds.
"""
import os
import pty
import select
import statistics
import sys
import time


def run_once(program, directory, key):
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(directory)
        os.execv(program, [program])
    seen = b""
    while b"Valinta: " not in seen:
        select.select([fd], [], [], 5)
        seen += os.read(fd, 4096)
    start = time.perf_counter()
    os.write(fd, key)
    while True:
        done, _ = os.waitpid(pid, os.WNOHANG)
        if done:
            break
        if select.select([fd], [], [], 0.001)[0]:
            try:
                os.read(fd, 4096)
            except OSError:
                pass
    elapsed = time.perf_counter() - start
    os.close(fd)
    return elapsed * 1000


def main():
    program = os.path.abspath(sys.argv[1])
    directory = sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 20
    for name, key in (("X", b"x"), ("Esc", b"\x1b")):
        times = [run_once(program, directory, key) for _ in range(runs)]
        print("%-3s median %.1f ms (min %.1f, max %.1f) over %d runs"
              % (name, statistics.median(times), min(times), max(times), runs))


if __name__ == "__main__":
    main()
