#!/usr/bin/env python3
"""Writes src/data/statistics_codes.cc: the municipality codes of Statistics Finland's 2025
classification with the Finnish names, so that a log numbered by them (Helsinki 091, where the
register gives the ADIF standard's 206) can be told from one numbered by the register.

Usage: make_statistics_codes.py [--check]
  --check  compares the file with what the classification gives, writes nothing; status 1
           when they differ.
"""
import csv
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE = os.path.join(ROOT, "tools", "data", "kunnat_2025_maakunnat.csv")
TARGET = os.path.join(ROOT, "src", "data", "statistics_codes.cc")


def c_string(name):
    out = ""
    for byte in name.encode("cp437"):
        # Octal escapes: three digits at most, so a letter after one stays a letter.
        out += chr(byte) if 0x20 <= byte < 0x7F and chr(byte) not in '"\\' else "\\%03o" % byte
    return '"' + out + '"'


def generate():
    rows = []
    with open(SOURCE, encoding="utf-8") as f:
        for row in csv.DictReader(f):
            rows.append((int(row["kunta"]), row["nimi_fi"]))
    rows.sort()
    lines = [
        "// Made by tools/make_statistics_codes.py from tools/data/kunnat_2025_maakunnat.csv",
        "// (Statistics Finland, CC BY 4.0); the tests hold it to that file.",
        '#include "data/statistics_codes.h"',
        "",
        "const statistics_code STATISTICS_CODES[] = {",
    ]
    for code, name in rows:
        lines.append("    {%d, %s}," % (code, c_string(name)))
    lines += [
        "};",
        "const int STATISTICS_CODE_COUNT = sizeof STATISTICS_CODES / sizeof STATISTICS_CODES[0];",
        "",
    ]
    return "\n".join(lines)


def main():
    text = generate()
    if sys.argv[1:] == ["--check"]:
        with open(TARGET, encoding="ascii") as f:
            same = f.read() == text
        print("statistics_codes.cc %s" % ("matches" if same else "differs from the classification"))
        sys.exit(0 if same else 1)
    with open(TARGET, "w", encoding="ascii", newline="\n") as f:
        f.write(text)


if __name__ == "__main__":
    main()
