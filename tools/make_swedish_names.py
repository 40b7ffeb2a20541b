#!/usr/bin/env python3
"""Writes src/data/swedish_names.cc: the Finnish and Swedish names of the municipalities of
Statistics Finland's 2025 classification whose names differ, so that a QTH of "Esbo" names
Espoo and one of "Mariehamn" Maarianhamina, whichever name the register holds.

Usage: make_swedish_names.py [--check]
  --check  compares the file with what the classification gives, writes nothing; status 1
           when they differ.
"""
import csv
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE = os.path.join(ROOT, "tools", "data", "kunnat_2025_maakunnat.csv")
TARGET = os.path.join(ROOT, "src", "data", "swedish_names.cc")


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
            if row["nimi_fi"] != row["namn_sv"]:
                rows.append((row["nimi_fi"], row["namn_sv"]))
    rows.sort()
    lines = [
        "// Made by tools/make_swedish_names.py from tools/data/kunnat_2025_maakunnat.csv",
        "// (Statistics Finland, CC BY 4.0); the tests hold it to that file.",
        '#include "data/swedish_names.h"',
        "",
        "const municipality_name_pair SWEDISH_NAMES[] = {",
    ]
    for finnish, swedish in rows:
        lines.append("    {%s, %s}," % (c_string(finnish), c_string(swedish)))
    lines += [
        "};",
        "const int SWEDISH_NAME_COUNT = sizeof SWEDISH_NAMES / sizeof SWEDISH_NAMES[0];",
        "",
    ]
    return "\n".join(lines)


def main():
    text = generate()
    if sys.argv[1:] == ["--check"]:
        with open(TARGET, encoding="ascii") as f:
            same = f.read() == text
        print("swedish_names.cc %s" % ("matches" if same else "differs from the classification"))
        sys.exit(0 if same else 1)
    with open(TARGET, "w", encoding="ascii", newline="\n") as f:
        f.write(text)


if __name__ == "__main__":
    main()
