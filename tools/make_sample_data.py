#!/usr/bin/env python3
"""Writes the sample OHCS.TXT and OHCAS.TXT (code page 437, CR LF) from public municipality data.

Usage: make_sample_data.py KUNNAT_CSV KUNTALIITOKSET_CSV OUTPUT_DIR

KUNNAT_CSV lists the current municipalities with their regions (kunta, nimi_fi, maakunta);
KUNTALIITOKSET_CSV the former ones with what each merged into (old_code, old_name_fi,
effective_year, merged_into_codes, successor_2025_code, ceded_area). Source of both: Statistics
Finland (Tilastokeskus), CC BY 4.0.

Every current municipality gets a number whose hundreds digit is its traditional OH call district,
alphabetically within the district; former municipalities merged since 1970 follow them in the
same hundred, as many as fit, and name the municipality they merged into (itself former when it
merged again later, so the register has chains).
"""
import csv
import sys

# Region (maakunta) code -> OH district, after the pre-1997 provinces.
REGION_DISTRICT = {
    "01": 2, "02": 1, "04": 1, "05": 3, "06": 3, "07": 3, "08": 5, "09": 5, "10": 4,
    "11": 7, "12": 7, "13": 6, "14": 6, "15": 6, "16": 6, "17": 8, "18": 8, "19": 9, "21": 0,
}
# Municipalities whose old province differs from their region's.
MUNICIPALITY_DISTRICT = {
    "291": 6,  # Kuhmoinen, Keski-Suomen lääni
    "111": 4,  # Heinola, Mikkelin lääni
    "081": 4,  # Hartola
    "781": 4,  # Sysmä
    "142": 5,  # Iitti, Kymen lääni
    "171": 4,  # Joroinen
    "090": 4,  # Heinävesi
}
# Merged too recently for the sources to agree on the joinee: listed with no successor.
NO_KNOWN_SUCCESSOR = {"588"}  # Pertunmaa
FIRST_YEAR = 1970
MAX_ENTRIES = 500
NAME_MAX = 19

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


def cp437_line(text):
    return text.encode("cp437") + b"\r\n"


def main(kunnat_csv, liitokset_csv, output_dir):
    with open(kunnat_csv, encoding="utf-8") as f:
        current = list(csv.DictReader(f))
    with open(liitokset_csv, encoding="utf-8") as f:
        former = [
            row for row in csv.DictReader(f)
            if row["ceded_area"] == "0" and int(row["effective_year"]) >= FIRST_YEAR
        ]

    district_of = {}
    for row in current:
        district_of[row["kunta"]] = MUNICIPALITY_DISTRICT.get(row["kunta"], REGION_DISTRICT[row["maakunta"]])
    for row in former:
        district_of[row["old_code"]] = district_of[row["successor_2025_code"]]

    by_district = {d: [] for d in range(10)}
    for row in sorted(current, key=lambda r: r["nimi_fi"]):
        by_district[district_of[row["kunta"]]].append(row)

    # The most recent mergers first, as many as fit into the register and each district's hundred.
    room = MAX_ENTRIES - len(current)
    former_by_district = {d: [] for d in range(10)}
    for row in sorted(former, key=lambda r: -int(r["effective_year"])):
        d = district_of[row["old_code"]]
        if room > 0 and len(by_district[d]) + len(former_by_district[d]) < 99:
            former_by_district[d].append(row)
            room -= 1
    chosen = {row["old_code"] for rows in former_by_district.values() for row in rows}

    number_of = {}
    lines = []
    for d in range(10):
        number = d * 100 + 1
        for row in by_district[d]:
            number_of[row["kunta"]] = number
            number += 1
        for row in sorted(former_by_district[d], key=lambda r: r["old_name_fi"]):
            number_of[row["old_code"]] = number
            number += 1
    for d in range(10):
        for row in by_district[d]:
            lines.append(cp437_line("%03d%s" % (number_of[row["kunta"]], row["nimi_fi"][:NAME_MAX])))
        for row in sorted(former_by_district[d], key=lambda r: number_of[r["old_code"]]):
            name = row["old_name_fi"][:NAME_MAX]
            if row["old_code"] in NO_KNOWN_SUCCESSOR:
                lines.append(cp437_line("%03d>%s" % (number_of[row["old_code"]], name)))
                continue
            joinees = row["merged_into_codes"].split(";")
            # The immediate joinee when it is in the register too, which makes a chain.
            target = joinees[0] if len(joinees) == 1 and joinees[0] in chosen else row["successor_2025_code"]
            lines.append(cp437_line("%03d>%03d%s" % (number_of[row["old_code"]], number_of[target], name)))

    with open(output_dir + "/OHCS.TXT", "wb") as f:
        f.write(b"".join(lines))
    with open(output_dir + "/OHCAS.TXT", "wb") as f:
        f.write(b"".join(cp437_line(line) for line in CERTIFICATES.splitlines()))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
