#!/usr/bin/env python3
"""Writes src/data/swedish_names.cc: the Finnish and Swedish names of the municipalities of
Statistics Finland's 2025 classification whose names differ, so that a QTH of "Esbo" names
Espoo and one of "Mariehamn" Maarianhamina, whichever name the register holds.

Usage: make_swedish_names.py [--check]
  --check  compares the file with what the classification gives, writes nothing; status 1
           when they differ.
"""
import os

from generated_table import ROOT, c_string, classification, write_or_check

TARGET = os.path.join(ROOT, "src", "data", "swedish_names.cc")


def generate():
    rows = []
    for row in classification():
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
    write_or_check(TARGET, generate())


if __name__ == "__main__":
    main()
