#!/usr/bin/env python3
"""Writes src/data/statistics_codes.cc: the municipality codes of Statistics Finland's 2025
classification with the Finnish names, so that a log numbered by them (Helsinki 091, where the
register gives the ADIF standard's 206) can be told from one numbered by the register.

Usage: make_statistics_codes.py [--check]
  --check  compares the file with what the classification gives, writes nothing; status 1
           when they differ.
"""
import os

from generated_table import ROOT, c_string, classification, write_or_check

TARGET = os.path.join(ROOT, "src", "data", "statistics_codes.cc")


def generate():
    rows = []
    for row in classification():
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
    write_or_check(TARGET, generate())


if __name__ == "__main__":
    main()
