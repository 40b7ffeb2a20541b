#!/usr/bin/env python3
"""Writes src/data/former_names.cc: the former municipalities of Statistics Finland's list of
mergers that the sample register has no entry for (it has room for 500), each with the
municipality of 2025 that it went into, so that a QTH or an answer of "Vammala" counts as
Sastamala. The program finds that municipality in the register by its name, as it does the
Swedish names, so that a register without it places nothing.

The names that the register or the Swedish names table holds are left out: the register's own
entry, or the name in the other language, says where those go.

Usage: make_former_names.py [--check]
  --check  compares the file with what the lists give, writes nothing; status 1 when they
           differ.
"""
import os
import sys

from generated_table import ROOT, c_string, classification, write_or_check
from make_sample_data import DataError, Inputs, build_register

TARGET = os.path.join(ROOT, "src", "data", "former_names.cc")
DATA = os.path.join(ROOT, "tools", "data")
NAME_CAPACITY = 24  # the table's char arrays, with the 0 that ends a name


def generate():
    inputs = Inputs(DATA)
    register = build_register(inputs)
    known = {name for _, name, _, _ in register.entries}
    for row in classification():
        known.update((row["nimi_fi"], row["namn_sv"]))
    current_names = {row["nimi_fi"] for row in classification()}
    leads_to = {}
    for row in inputs.former:
        name, today = row["old_name_fi"], row["successor_2025_name_fi"]
        if name in known or not today:
            continue
        if today not in current_names:
            raise DataError("%s went into %s, no municipality of 2025" % (name, today))
        if leads_to.setdefault(name, today) != today:
            raise DataError("%s went into %s and %s" % (name, leads_to[name], today))
        for text in (name, today):
            if len(text.encode("cp437")) >= NAME_CAPACITY:
                raise DataError("%s is longer than %d bytes" % (text, NAME_CAPACITY - 1))
    lines = [
        "// Made by tools/make_former_names.py from tools/data/kuntaliitokset_yhdistetty.csv",
        "// (Statistics Finland, CC BY 4.0) and the sample register; the tests hold it to them.",
        '#include "data/former_names.h"',
        "",
        "const former_municipality_name FORMER_NAMES[] = {",
    ]
    for name, today in sorted(leads_to.items()):
        lines.append("    {%s, %s}," % (c_string(name), c_string(today)))
    lines += [
        "};",
        "const int FORMER_NAME_COUNT = sizeof FORMER_NAMES / sizeof FORMER_NAMES[0];",
        "",
    ]
    return "\n".join(lines)


def main():
    try:
        text = generate()
    except DataError as e:
        sys.exit("make_former_names.py: %s" % e)
    write_or_check(TARGET, text)


if __name__ == "__main__":
    main()
