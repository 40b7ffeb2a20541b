#!/usr/bin/env python3
"""Writes the sample OHCS.TXT and OHCAS.TXT (code page 437, CR LF), or checks them.

Usage: make_sample_data.py [--check] [--data DIR] [--out DIR]

DIR for --data (default: tools/data) holds the four inputs:
  adif_finland_subdivisions.csv  the OH municipality numbers of the ADIF standard 3.1.6
                                 (dxcc, code, name, contained_within, deleted): the numbers that
                                 logging programs write to the field STATE, whose hundreds digit
                                 is the OH call district;
  trustedqsl_fi_kunta.csv        the OH municipality numbers of LoTW (number, name, dxcc), as
                                 TrustedQSL offers them for a station location ("Kunta");
  kunnat_2025_maakunnat.csv      the municipalities of 2025 (kunta, nimi_fi), Statistics Finland;
  kuntaliitokset_yhdistetty.csv  the former municipalities and what each merged into (old_code,
                                 old_name_fi, effective_year, merged_into_codes,
                                 statfi_successor_2015_code, successor_2025_name_fi, ceded_area),
                                 Statistics Finland.
The files go to DIR for --out (default: examples). With --check nothing is written: the files are
made in memory and compared with those in DIR, and the register is checked against the inputs.

Every number of the register is the ADIF list's or LoTW's; where the two agree, it is both. Every
municipality of 2025 has the number of the ADIF list, or, where it was formed after that list was
made, the number that LoTW gives it; where that number is its predecessor's in the ADIF list, the
predecessor needs no entry of its own. Every other municipality of either list is a former entry
that names the municipality it merged into (itself former where that merged again, so the
register has chains), and a current municipality that LoTW numbers twice has its second number as
a former entry leading to the first. Where the lists give one number to two municipalities, the
ADIF list's is taken; the numbers of LoTW left out are printed with the reason.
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

ADIF_FILE = "adif_finland_subdivisions.csv"
LOTW_FILE = "trustedqsl_fi_kunta.csv"

# 2025 names that the lists write in another form (LoTW as the ADIF list, or as 2025).
LISTED_NAME_FORMS = {
    "Koski Tl": "Koski tl",  # "Tl" (Turun lääni, to tell it from other Koskis) in lower case
    "Lohja": "Lohjan kaupunki",  # "the town of Lohja", the name before 1997 (ADIF only)
    "Pedersören kunta": "Pedersöre",  # the Swedish name, without the Finnish "kunta"
}

# Former municipalities of LoTW that Statistics Finland's list of abolished municipalities lacks,
# because their code went on under a new name, with that code.
CODE_KEPT_UNDER_NEW_NAME = {
    # Anjala joined it in 1975 and it became Anjalankoski; 754 is Sippola's place in the
    # alphabetical codes, between 753 Sipoo and 755 Siuntio.
    "Sippola": "754",
}

# DXCC entities of the numbers: Åland's (Market Reef is part of Hammarland), and Finland's.
ALAND_DXCC = {"5", "167"}
FINLAND_DXCC = "224"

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


def lotw_name(listed):
    """The name without the second name in brackets that LoTW adds (Swedish or a former name)."""
    return re.sub(r" \([^()]*\)\Z", "", listed)


def listed_as(name, listed):
    return listed is not None and listed in (name, LISTED_NAME_FORMS.get(name))


def numbers_by_list(rows, number_key, name_of, what):
    """Number -> name of one list, its DXCC checked; an entity's second row must agree."""
    names = {}
    for row in rows:
        number = int(row[number_key])
        if row["dxcc"] not in (ALAND_DXCC if number < 100 else {FINLAND_DXCC}):
            raise DataError("%s: %03d has DXCC %s" % (what, number, row["dxcc"]))
        if names.get(number, name_of(row)) != name_of(row):
            raise DataError("%s gives %03d to %s and %s" % (what, number, names[number],
                                                            name_of(row)))
        names[number] = name_of(row)
    return names


class Inputs:
    def __init__(self, data_dir):
        self.adif = read_csv(data_dir, ADIF_FILE)
        self.lotw = read_csv(data_dir, LOTW_FILE)
        self.current = read_csv(data_dir, "kunnat_2025_maakunnat.csv")
        self.former = [r for r in read_csv(data_dir, "kuntaliitokset_yhdistetty.csv")
                       if r["ceded_area"] == "0"]
        self.former_by_code = {r["old_code"]: r for r in self.former}
        self.current_codes = {r["kunta"] for r in self.current}
        self.current_names = {r["nimi_fi"] for r in self.current}
        self.adif_by_number = numbers_by_list(self.adif, "code", lambda r: r["name"], "ADIF")
        self.adif_deleted = {int(r["code"]) for r in self.adif if r["deleted"] == "true"}
        self.lotw_by_number = numbers_by_list(self.lotw, "number", lambda r: lotw_name(r["name"]),
                                              "LoTW")

    def successor_today(self, name):
        """The current municipality that Statistics Finland gives a former one, or None."""
        rows = [r for r in self.former if r["old_name_fi"] == name]
        if name in CODE_KEPT_UNDER_NEW_NAME:
            rows = [self.former_by_code[CODE_KEPT_UNDER_NEW_NAME[name]]]
        return rows[0]["successor_2025_name_fi"] if len(rows) == 1 else None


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


class Register:
    """The entries, each (number, name, successor number or None, where the number is from),
    and the numbers of LoTW left out, each (number, name, why)."""

    def __init__(self):
        self.entries = []
        self.left_out = []


def source_of(inputs, number, name):
    """Which list the number follows: "both", "ADIF", "LoTW", or "LoTW over a part" where the
    ADIF list has a municipality there that went into LoTW's."""
    in_adif = listed_as(name, inputs.adif_by_number.get(number))
    in_lotw = listed_as(name, inputs.lotw_by_number.get(number))
    if in_adif:
        return "both" if in_lotw else "ADIF"
    return "LoTW over a part" if number in inputs.adif_by_number else "LoTW"


def build_register(inputs):
    adif_by_name = {}
    for number, name in inputs.adif_by_number.items():
        if number not in inputs.adif_deleted:
            if name in adif_by_name:
                raise DataError("the ADIF list names %s twice" % name)
            adif_by_name[name] = number

    number_of = {}  # Statistics Finland code -> register number
    names = {}  # register number -> name
    current_number_of = {}  # name -> register number
    for row in inputs.current:
        name = row["nimi_fi"]
        number = adif_by_name.get(LISTED_NAME_FORMS.get(name, name), adif_by_name.get(name))
        if number is None:
            numbers = [n for n, listed in inputs.lotw_by_number.items() if listed_as(name, listed)]
            if len(numbers) != 1:
                raise DataError("%s is in neither list" % name)
            number = numbers[0]
            if number in inputs.adif_by_number:
                # The ADIF list's municipality of that number must be one that went into it.
                part = only_former_named(inputs, inputs.adif_by_number[number])
                if follow(inputs, part["old_code"], lambda c: c in inputs.current_codes) \
                        != row["kunta"]:
                    raise DataError("%03d is %s in the ADIF list, which did not merge into %s"
                                    % (number, part["old_name_fi"], name))
        number_of[row["kunta"]] = number
        names[number] = name
        current_number_of[name] = number

    # Former entries: those of the ADIF list first, so that where LoTW numbers a former
    # municipality twice its ADIF number is the one that others merge through.
    former = []  # (number, name, the code to follow or the successor's number)
    for number, name in sorted(inputs.adif_by_number.items()):
        if number in names or number in inputs.adif_deleted:
            continue
        row = only_former_named(inputs, name)
        number_of.setdefault(row["old_code"], number)
        names[number] = name
        former.append((number, name, next_code(row)))

    register = Register()
    for number, name in sorted(inputs.lotw_by_number.items()):
        if number in names and listed_as(names[number], name):
            continue
        if number in inputs.adif_deleted:
            register.left_out.append((number, name, "deleted in the ADIF list, no municipality"))
            continue
        if number in inputs.adif_by_number:
            register.left_out.append((number, name, "the ADIF list gives it to %s"
                                      % inputs.adif_by_number[number]))
            continue
        names[number] = name
        if name in current_number_of:
            former.append((number, name, current_number_of[name]))
        elif name in CODE_KEPT_UNDER_NEW_NAME:
            former.append((number, name, CODE_KEPT_UNDER_NEW_NAME[name]))
        else:
            row = only_former_named(inputs, name)
            number_of.setdefault(row["old_code"], number)
            former.append((number, name, next_code(row)))

    if len(inputs.current) + len(former) > MAX_ENTRIES:
        raise DataError("%d entries, more than %d" % (len(inputs.current) + len(former),
                                                      MAX_ENTRIES))
    for name, number in current_number_of.items():
        register.entries.append((number, name, None, source_of(inputs, number, name)))
    for number, name, onward in former:
        if isinstance(onward, str):
            onward = number_of[follow(inputs, onward, lambda c: c in number_of)]
        register.entries.append((number, name, onward, source_of(inputs, number, name)))
    for number, name, _, _ in register.entries:
        if cp437_length(name) > NAME_MAX:
            raise DataError("%s is longer than %d bytes" % (name, NAME_MAX))
    register.entries.sort()
    return register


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

    # Each number is the ADIF list's or LoTW's, for the municipality that it names there; a
    # current municipality can have LoTW's number where the ADIF list has a part of it there.
    for number, (name, successor) in sorted(by_number.items()):
        adif = inputs.adif_by_number.get(number)
        lotw = inputs.lotw_by_number.get(number)
        if adif is None and lotw is None:
            faults.append("%03d %s: in neither list" % (number, name))
        elif number in inputs.adif_deleted:
            faults.append("%03d %s: deleted in the ADIF list" % (number, name))
        elif adif is not None and not listed_as(name, adif):
            if successor is not None or not listed_as(name, lotw) \
                    or inputs.successor_today(adif) != name:
                faults.append("%03d %s: the ADIF list has %s" % (number, name, adif))
        elif adif is None and not listed_as(name, lotw):
            faults.append("%03d %s: LoTW has %s" % (number, name, lotw))
    for what, listed in (("ADIF", inputs.adif_by_number), ("LoTW", inputs.lotw_by_number)):
        for number, name in sorted(listed.items()):
            if number not in by_number and number not in inputs.adif_deleted:
                faults.append("%03d %s of the %s list is missing" % (number, name, what))

    current_names = [name for name, successor in by_number.values() if successor is None]
    if sorted(current_names) != sorted(inputs.current_names):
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
        today = by_number[successor][0]
        expected = name if name in inputs.current_names else inputs.successor_today(name)
        if expected is not None and expected != today:
            faults.append("%03d %s counts as %s, not as %s" % (number, name, today, expected))
    return faults


def summary(register, inputs):
    entries = register.entries
    current = [e for e in entries if e[2] is None]
    out = io.StringIO()
    out.write("OHCS.TXT: %d current, %d former, %d entries\n"
              % (len(current), len(entries) - len(current), len(entries)))
    out.write("per district: %s\n" % " ".join(
        "OH%d %d" % (d, sum(1 for e in current if e[0] // 100 == d)) for d in range(10)))
    out.write("numbers of both lists: %d\n" % sum(1 for e in entries if e[3] == "both"))
    for source, kind, what in (
            ("ADIF", None, "of the ADIF list, where LoTW has another municipality"),
            ("LoTW over a part", None, "of LoTW, where the ADIF list has a part of it"),
            ("LoTW", True, "of LoTW alone, current"), ("LoTW", False, "of LoTW alone, former")):
        taken = ["%03d %s" % (number, name) for number, name, successor, from_list in entries
                 if from_list == source and kind in (None, successor is None)]
        out.write("numbers %s: %d\n" % (what, len(taken)))
        line = " "
        for item in taken:
            if len(line) + len(item) > 96:
                out.write(line + "\n")
                line = " "
            line += " %s," % item
        out.write(line.rstrip(",") + "\n")
    out.write("numbers of LoTW left out: %d\n" % len(register.left_out))
    for number, name, why in register.left_out:
        out.write("  %03d %s: %s\n" % (number, name, why))
    return out.getvalue()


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
        register = build_register(inputs)
    except (OSError, KeyError, ValueError, DataError) as error:
        sys.exit("make_sample_data.py: %s" % error)
    files = {"OHCS.TXT": register_bytes(register.entries), "OHCAS.TXT": certificate_bytes()}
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
    sys.stdout.write(summary(register, inputs))
    return 0


if __name__ == "__main__":
    sys.exit(main())
