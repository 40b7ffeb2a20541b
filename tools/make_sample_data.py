#!/usr/bin/env python3
"""Writes the sample OHCS.TXT and OHCAS.TXT (code page 437, CR LF), or checks them.

Usage: make_sample_data.py [--check] [--data DIR] [--out DIR]

DIR for --data (default: tools/data) holds the three inputs:
  adif_finland_subdivisions.csv  the OH municipality numbers of the ADIF standard 3.1.6
                                 (dxcc, code, name, contained_within, deleted): the numbers that
                                 logging programs write to the field STATE, whose hundreds digit
                                 is the OH call district;
  kunnat_2025_maakunnat.csv      the municipalities of 2025 (kunta, nimi_fi), Statistics Finland;
  kuntaliitokset_yhdistetty.csv  the former municipalities and what each merged into (old_code,
                                 old_name_fi, effective_year, merged_into_codes,
                                 statfi_successor_2015_code, successor_2025_name_fi, ceded_area),
                                 Statistics Finland.
The files go to DIR for --out (default: examples). With --check nothing is written: the files are
made in memory and compared with those in DIR, and the register is checked against the inputs.

The register holds every municipality of 2025 under its number in the ADIF list, and every
municipality of the list merged away since as a former entry that names the municipality it
merged into (itself former where that merged again, so the register has chains). A municipality
formed under a new name after the list was made has no number there: it gets the lowest free
number of its largest predecessor's district, and its predecessors point to it. Those numbers are
this script's choice and printed as such.
"""
import argparse
import csv
import io
import os
import re
import sys

MAX_ENTRIES = 500
NAME_MAX = 19
LINE_MAX = 55

# 2025 names that the ADIF list writes in another form.
ADIF_NAME_FORMS = {
    "Koski Tl": "Koski tl",  # "Tl" (Turun lääni, to tell it from other Koskis) in lower case
    "Lohja": "Lohjan kaupunki",  # "the town of Lohja", the name before 1997
    "Pedersören kunta": "Pedersöre",  # the Swedish name, without the Finnish "kunta"
}

# Municipalities formed after the ADIF list was made, each with the predecessor whose district it
# takes: the largest one by population at the merger.
NEW_MUNICIPALITY_DISTRICT_FROM = {
    "Akaa": "Toijala",  # 2007 from the towns Toijala and Viiala (both OH3), Kylmäkoski 2011
    "Kemiönsaari": "Kemiö",  # 2009; Dragsfjärd was about as large; all three parts were OH1
    "Mänttä-Vilppula": "Mänttä",  # 2009 from Mänttä and Vilppula, both OH3
    "Raasepori": "Tammisaari",  # 2009 from Tammisaari, Karjaa and Pohja, all OH2
    "Sastamala": "Vammala",  # 2009; Vammala (OH1) had most of the people, Mouhijärvi was OH3
    "Siikalatva": "Rantsila",  # 2009 from Kestilä, Piippola, Pulkkila and Rantsila, all OH8
}

CERTIFICATES = """\
Todiste: OHCA
Yhteydet alkaen: 1.1.1974
Työskentelyluokka: Mikä tahansa
Lähetelaji: Mikä tahansa
Taajuusalue: Mikä tahansa
Vähimmäismäärät:
Luokka: III II I
OH0: 1 2 Kaikki
OH1: 10 20 Kaikki
OH2: 10 15 Kaikki
OH3: 10 20 Kaikki
OH4: 5 8 Kaikki
OH5: 5 10 Kaikki
OH6: 15 30 Kaikki
OH7: 10 20 Kaikki
OH8: 10 20 Kaikki
OH9: 5 10 Kaikki
Yht.: 100 200 Kaikki

Todiste: OHCA-CW
Yhteydet alkaen: 1.1.1980
Lähetelaji: CW
Luokka:
OH0: 1
OH1: 10
OH2: 10
OH3: 10
OH4: 5
OH5: 5
OH6: 15
OH7: 10
OH8: 10
OH9: 5
Yht.: 100

Todiste: OHCA-VHF
Yhteydet alkaen: 1.6.1985
Taajuusalue: ≥ 144 MHz
OH0: 1
OH1: 5
OH2: 5
OH3: 5
OH4: 3
OH5: 3
OH6: 5
OH7: 5
OH8: 5
OH9: 2
Yht.: 50

Todiste: OHCA-UHF
Yhteydet alkaen: 1.6.1985
Taajuusalue: ≥ 432 MHz
OH1: 3
OH2: 3
OH3: 3
OH6: 3
OH7: 2
OH8: 2
Yht.: 25

Todiste: OHCA-PERUS
Yhteydet alkaen: 1.1.1990
Työskentelyluokka: Perusluokka
Luokka: kolme
OH0: Kaikki Kaikki Kaikki
OH1: 5 10 20
OH2: 5 10 20
OH3: 5 10 20
OH4: 2 5 10
OH5: 2 5 10
OH6: 5 10 20
OH7: 5 10 20
OH8: 5 10 20
OH9: 2 5 10
Yht.: 50 100 200

Todiste: Revontulitodiste
Yhteydet alkaen: 1.1.1980
Taajuusalue: ≥ 144 MHz
Vähimmäismäärät:
OH0: 1
OH1: 2
OH2: 2
OH3: 2
OH4: 2
OH5: 2
OH6: 3
OH7: 3
OH8: 3
OH9: 3
"""


class DataError(Exception):
    pass


def read_csv(data_dir, name):
    with open(os.path.join(data_dir, name), encoding="utf-8", newline="") as f:
        return list(csv.DictReader(f))


class Inputs:
    def __init__(self, data_dir):
        self.adif = read_csv(data_dir, "adif_finland_subdivisions.csv")
        self.current = read_csv(data_dir, "kunnat_2025_maakunnat.csv")
        self.former = [r for r in read_csv(data_dir, "kuntaliitokset_yhdistetty.csv")
                       if r["ceded_area"] == "0"]
        self.former_by_code = {r["old_code"]: r for r in self.former}
        self.current_codes = {r["kunta"] for r in self.current}


def next_code(row):
    """The Statistics Finland code a former municipality went into; the main part when split."""
    codes = row["merged_into_codes"].split(";")
    return codes[0] if len(codes) == 1 else row["statfi_successor_2015_code"]


def follow(inputs, code, stop):
    """Follows the mergers from code until stop(code) holds."""
    seen = set()
    while not stop(code):
        if code in seen or code not in inputs.former_by_code:
            raise DataError("the mergers from %s lead nowhere" % code)
        seen.add(code)
        code = next_code(inputs.former_by_code[code])
    return code


def only_former_named(inputs, name):
    rows = [r for r in inputs.former if r["old_name_fi"] == name]
    if len(rows) != 1:
        raise DataError("%d former municipalities are named %s" % (len(rows), name))
    return rows[0]


def cp437_length(name):
    return len(name.encode("cp437"))


def build_register(inputs):
    """Returns the register as a list of (number, name, successor number or None, chosen)."""
    listed = [r for r in inputs.adif if r["deleted"] != "true"]
    adif_by_name = {r["name"]: r for r in listed}
    if len(adif_by_name) != len(listed):
        raise DataError("the ADIF list names a municipality twice")
    taken = {int(r["code"]) for r in inputs.adif}  # deleted numbers are not free either

    number_of = {}  # Statistics Finland code -> register number
    names = {}  # register number -> name
    used_adif_names = set()
    new_ones = []
    for row in inputs.current:
        name = row["nimi_fi"]
        adif = adif_by_name.get(ADIF_NAME_FORMS.get(name, name))
        if adif is not None:
            number_of[row["kunta"]] = int(adif["code"])
            names[int(adif["code"])] = name
            used_adif_names.add(adif["name"])
        elif name in NEW_MUNICIPALITY_DISTRICT_FROM:
            new_ones.append(row)
        else:
            raise DataError("%s is neither in the ADIF list nor among the new municipalities" % name)

    # Former entries, the most recent mergers first, as many as the register holds.
    former = []
    for adif in listed:
        if adif["name"] not in used_adif_names:
            former.append((only_former_named(inputs, adif["name"]), int(adif["code"])))
    former.sort(key=lambda item: -int(item[0]["effective_year"]))
    room = MAX_ENTRIES - len(inputs.current)
    for row, number in former[:room]:
        number_of[row["old_code"]] = number
        names[number] = row["old_name_fi"]
    former_codes = [row["old_code"] for row, _ in former[:room]]

    chosen = set()
    for row in sorted(new_ones, key=lambda r: r["nimi_fi"]):
        predecessor = only_former_named(inputs, NEW_MUNICIPALITY_DISTRICT_FROM[row["nimi_fi"]])
        code = row["kunta"]
        if follow(inputs, predecessor["old_code"], lambda c: c in inputs.current_codes) != code:
            raise DataError("%s did not merge into %s" % (predecessor["old_name_fi"], row["nimi_fi"]))
        district = adif_by_name[predecessor["old_name_fi"]]["code"][0]
        free = [n for n in range(int(district) * 100 + 1, int(district) * 100 + 100)
                if n not in taken]
        if not free:
            raise DataError("OH%s has no free number for %s" % (district, row["nimi_fi"]))
        number_of[code] = free[0]
        names[free[0]] = row["nimi_fi"]
        taken.add(free[0])
        chosen.add(free[0])

    current_numbers = {number_of[r["kunta"]] for r in inputs.current}
    entries = []
    for number in current_numbers:
        entries.append((number, names[number], None, number in chosen))
    for code in former_codes:
        successor = follow(inputs, next_code(inputs.former_by_code[code]), lambda c: c in number_of)
        entries.append((number_of[code], names[number_of[code]], number_of[successor], False))
    for number, name, _, _ in entries:
        if cp437_length(name) > NAME_MAX:
            raise DataError("%s is longer than %d bytes" % (name, NAME_MAX))
    return sorted(entries)


def register_bytes(entries):
    lines = []
    for number, name, successor, _ in entries:
        if successor is None:
            lines.append("%03d%s" % (number, name))
        else:
            lines.append("%03d>%03d%s" % (number, successor, name))
    return b"".join(line.encode("cp437") + b"\r\n" for line in lines)


def certificate_bytes():
    return b"".join(line.encode("cp437") + b"\r\n" for line in CERTIFICATES.splitlines())


LINE = re.compile(r"(\d{3})(?:>(\d{3}))?(.+)\Z")


def check_register(ohcs, inputs):
    """Checks the register file against the inputs, independently of how it was made.

    Returns the list of faults."""
    faults = []
    if not ohcs.endswith(b"\r\n"):
        faults.append("the last line has no CR LF")
    entries = []
    for line in ohcs.split(b"\r\n")[:-1]:
        text = line.decode("cp437")
        match = LINE.match(text)
        if len(line) > LINE_MAX or match is None or any(ord(c) < 32 for c in text):
            faults.append("malformed line %r" % text)
            continue
        name = match.group(3)
        if cp437_length(name) > NAME_MAX:
            faults.append("%s: more than %d bytes" % (name, NAME_MAX))
        successor = None if match.group(2) is None else int(match.group(2))
        entries.append((int(match.group(1)), name, successor))
    if len(entries) > MAX_ENTRIES:
        faults.append("%d entries, more than %d" % (len(entries), MAX_ENTRIES))
    for kind, numbers in (("current", [n for n, _, s in entries if s is None]),
                          ("former", [n for n, _, s in entries if s is not None])):
        if numbers != sorted(set(numbers)):
            faults.append("the %s numbers are not in ascending order" % kind)
    by_number = {}
    for number, name, successor in entries:
        if number in by_number:
            faults.append("%03d is there twice" % number)
        by_number[number] = (name, successor)

    adif_by_number = {int(r["code"]): r for r in inputs.adif}
    for number, (name, successor) in sorted(by_number.items()):
        adif = adif_by_number.get(number)
        if adif is None:
            if successor is not None or name not in NEW_MUNICIPALITY_DISTRICT_FROM:
                faults.append("%03d %s: not in the ADIF list" % (number, name))
        elif adif["deleted"] == "true":
            faults.append("%03d %s: deleted in the ADIF list" % (number, name))
        elif adif["name"] != ADIF_NAME_FORMS.get(name, name):
            faults.append("%03d %s: the ADIF list has %s" % (number, name, adif["name"]))
    for number, adif in sorted(adif_by_number.items()):
        if adif["deleted"] != "true" and number not in by_number:
            faults.append("%03d %s of the ADIF list is missing" % (number, adif["name"]))

    current_names = [name for name, successor in by_number.values() if successor is None]
    expected = sorted(r["nimi_fi"] for r in inputs.current)
    if sorted(current_names) != expected:
        faults.append("the current municipalities are not those of 2025")
    for number, (name, successor) in sorted(by_number.items()):
        if successor is None:
            continue
        steps = 0
        while successor in by_number and by_number[successor][1] is not None and steps < 100:
            successor = by_number[successor][1]
            steps += 1
        if successor not in by_number or by_number[successor][1] is not None:
            faults.append("%03d %s: its successor is not in the register" % (number, name))
            continue
        rows = [r for r in inputs.former if r["old_name_fi"] == name]
        today = by_number[successor][0]
        if len(rows) == 1 and rows[0]["successor_2025_name_fi"] != today:
            faults.append("%03d %s counts as %s, Statistics Finland has %s"
                          % (number, name, today, rows[0]["successor_2025_name_fi"]))
    return faults


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(usage="%(prog)s [--check] [--data DIR] [--out DIR]",
                                     description=__doc__.split("\n\n", 2)[2],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true",
                        help="compare with the files in --out instead of writing them")
    parser.add_argument("--data", metavar="DIR", default=os.path.join(here, "data"),
                        help="the input files (default: tools/data)")
    parser.add_argument("--out", metavar="DIR", default=os.path.join(here, os.pardir, "examples"),
                        help="where OHCS.TXT and OHCAS.TXT go (default: examples)")
    args = parser.parse_args()

    try:
        inputs = Inputs(args.data)
        entries = build_register(inputs)
    except (OSError, KeyError, ValueError, DataError) as error:
        sys.exit("make_sample_data.py: %s" % error)
    files = {"OHCS.TXT": register_bytes(entries), "OHCAS.TXT": certificate_bytes()}
    faults = check_register(files["OHCS.TXT"], inputs)

    if args.check:
        for name, contents in files.items():
            try:
                with open(os.path.join(args.out, name), "rb") as f:
                    on_disk = f.read()
            except OSError as error:
                faults.append(str(error))
                continue
            if on_disk != contents:
                faults.append("%s differs from what the data makes" % name)
    elif not faults:
        for name, contents in files.items():
            with open(os.path.join(args.out, name), "wb") as f:
                f.write(contents)
    for fault in faults:
        print("make_sample_data.py: %s" % fault, file=sys.stderr)
    if faults:
        return 1

    current = [e for e in entries if e[2] is None]
    out = io.StringIO()
    out.write("OHCS.TXT: %d current, %d former, %d entries\n"
              % (len(current), len(entries) - len(current), len(entries)))
    out.write("per district: %s\n" % " ".join(
        "OH%d %d" % (d, sum(1 for e in current if e[0] // 100 == d)) for d in range(10)))
    out.write("numbers chosen here, not in the ADIF list:\n")
    for number, name, _, chosen in entries:
        if chosen:
            out.write("  %03d %s (OH%d, as %s)\n"
                      % (number, name, number // 100, NEW_MUNICIPALITY_DISTRICT_FROM[name]))
    sys.stdout.write(out.getvalue())
    return 0


if __name__ == "__main__":
    sys.exit(main())
