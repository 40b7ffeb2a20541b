#!/usr/bin/env python3
"""kunnat.exe on a real wine console: under a pseudo-terminal wine gives the program a console,
and the keys arrive as key events. Wine draws that console with escape sequences of its own, so
the screen's text is compared with the sequences taken out.

    windows_console_test.py KUNNAT_EXE SOURCE_DIR
"""
import fcntl
import os
import pty
import re
import select
import shutil
import struct
import sys
import tempfile
import termios
import time

EXE, SOURCE = sys.argv[1], sys.argv[2]
PREFIX = os.path.join(os.path.dirname(EXE), "wine-prefix")
WINE = os.path.join(SOURCE, "cmake", "wine.sh")
ESCAPES = re.compile(rb"\x1b\[[0-9;?]*[ -/]*[@-~]|\x1b\][^\x07\x1b]*(\x07|\x1b\\)|\x1b[()][0-9A-Za-z]|\x1b[=>78]")


class Run:
    def __init__(self, work):
        self.started = time.monotonic()
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(work)
            os.environ["TERM"] = "xterm"
            os.execv(WINE, [WINE, PREFIX, EXE])
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.output = b""
        self.status = None

    def text(self):
        return ESCAPES.sub(b"", self.output).replace(b"\r", b"").decode("utf-8", "replace")

    def read(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if ready:
            try:
                self.output += os.read(self.fd, 65536)
            except OSError:
                pass

    def wait_for(self, text, count=1, timeout=20):
        deadline = time.monotonic() + timeout
        while self.text().count(text) < count:
            if time.monotonic() > deadline:
                raise AssertionError("no %r on the screen:\n%s" % (text, self.text()[-1500:]))
            self.read(0.05)

    def send(self, keys):
        os.write(self.fd, keys)

    def wait_exit(self, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            done, status = os.waitpid(self.pid, os.WNOHANG)
            if done:
                self.status = os.waitstatus_to_exitcode(status)
                return self.status
            self.read(0.02)
        raise AssertionError("the program did not end:\n" + self.text()[-1500:])


def sample_directory():
    work = tempfile.mkdtemp(prefix="kunnat-wine-")
    for name in ("OHCS.TXT", "OHCAS.TXT"):
        shutil.copy(os.path.join(SOURCE, "examples", name), work)
    return work


def main():
    prompt = "Valinta:"  # wine draws no trailing blanks
    work = sample_directory()
    try:
        run = Run(work)
        run.wait_for(prompt)
        print("start to menu: %.2f s" % (time.monotonic() - run.started))
        assert "Luin 497 kuntaa" in run.text()
        assert "Todistevaatimukset (Kunta- ja Revontulitodisteet)" in run.text()
        run.send(b"k")
        run.wait_for("K/T")
        run.send(b"t")
        run.wait_for("nimi:")
        run.send(b"kunnat.txt\r")
        run.wait_for(prompt, 2)
        with open(os.path.join(work, "kunnat.txt"), "rb") as made, open(
            os.path.join(SOURCE, "tests", "golden", "KUNNAT.TXT"), "rb"
        ) as golden:
            assert made.read() == golden.read(), "the report differs from the Linux one"
        run.send(b"a")
        run.wait_for("N\u00e4pp\u00e4\u00e4 jotain ...")
        run.send(b"\x1b[A")  # Up: both of its codes are taken by the wait
        run.wait_for(prompt, 3)
        sent = time.monotonic()
        run.send(b"\x1b")
        assert run.wait_exit() == 0, "Esc ends with status 0"
        print("Esc to exit: %.2f s" % (time.monotonic() - sent))

        run = Run(work)
        run.wait_for(prompt)
        run.send(b"\x03")
        status = run.wait_exit()
        assert status == 130, "Ctrl-C ends with 130, not %s" % status
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("the wine console shows the menu, writes the report and ends as it should")


main()
