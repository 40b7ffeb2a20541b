#!/usr/bin/env python3
"""Start to menu: the time from starting the program on a pseudo-terminal until its menu
prompt has arrived, beside a trivial C program that writes the same bytes, in interleaved runs.

Usage: bench/startup_bench.py [BUILD_DIR] [RUNS]   (a non-Windows build; a C compiler: cc)
Prints the median and the range of each, and the ratio of the medians.
"""
import os
import pty
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROMPT = b"Valinta: "
TIMEOUT_S = 10.0


def time_to_prompt(argv, cwd):
    """Seconds from the fork to the end of the prompt on the terminal, and the bytes read."""
    start = time.perf_counter()
    pid, fd = pty.fork()
    if pid == 0:
        try:
            os.chdir(cwd)
            os.execv(argv[0], argv)
        finally:
            os._exit(127)
    seen = b""
    elapsed = None
    deadline = start + TIMEOUT_S
    try:
        while time.perf_counter() < deadline:
            ready, _, _ = select.select([fd], [], [], 0.5)
            if not ready:
                continue
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            seen += chunk
            if seen.endswith(PROMPT):
                elapsed = time.perf_counter() - start
                break
    finally:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        os.waitpid(pid, 0)
        os.close(fd)
    if elapsed is None:
        sys.exit(f"{argv[0]}: no prompt within {TIMEOUT_S} s; it wrote {seen[-80:]!r}")
    return elapsed, seen


def c_literal(data):
    return "".join(f"\\x{byte:02x}" for byte in data)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 21
    program = os.path.join(build, "kunnat")
    with tempfile.TemporaryDirectory() as work:
        for name in ("OHCS.TXT", "OHCAS.TXT"):
            shutil.copy(os.path.join(ROOT, "examples", name), work)
        _, screen = time_to_prompt([program], work)
        # The same bytes from a program that does nothing else; it waits as the menu does.
        source = os.path.join(work, "trivial.c")
        with open(source, "w") as out:
            out.write("#include <unistd.h>\n"
                      f'static const char screen[] = "{c_literal(screen)}";\n'
                      "int main(void) {\n"
                      "  char key;\n"
                      "  if (write(1, screen, sizeof screen - 1) < 0) return 1;\n"
                      "  return read(0, &key, 1) < 0;\n"
                      "}\n")
        trivial = os.path.join(work, "trivial")
        subprocess.run(["cc", "-O2", "-o", trivial, source], check=True)
        times = {program: [], trivial: []}
        for _ in range(runs):
            for argv in ([program], [trivial]):
                elapsed, _ = time_to_prompt(argv, work)
                times[argv[0]].append(elapsed * 1000)
    for name, label in ((program, "kunnat"), (trivial, "trivial C program")):
        values = times[name]
        print(f"{label}: median {statistics.median(values):.2f} ms "
              f"({min(values):.2f}-{max(values):.2f} ms, {runs} runs)")
    ratio = statistics.median(times[program]) / statistics.median(times[trivial])
    print(f"ratio of the medians: {ratio:.2f}")


if __name__ == "__main__":
    main()
