#!/usr/bin/env python3
"""Counts the sample log against the sample certificates on its own, and holds the program's
Workkimistiedot report of it to that count.

Usage: sample_log_check.py KUNNAT_BINARY EXAMPLES_DIR

The sample log is well formed apart from its one broken record, so a plain reading of it will
do here; the rules are those of the manual page, written again independently of the program.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile


def read_register(path):
    current, former = {}, {}
    for raw in open(path, "rb").read().split(b"\r\n"):
        line = raw.decode("cp437")
        if len(line) < 4:
            continue
        number = int(line[:3])
        if line[3] == ">":
            former[number] = int(line[4:7]) if line[4:5].isdigit() else None
        else:
            current[number] = line[3:]

    def resolve(number, seen=()):
        if number in current:
            return number
        if number in former and former[number] is not None and number not in seen:
            return resolve(former[number], seen + (number,))
        return None

    names = {}
    for number, name in current.items():
        names.setdefault(name.upper(), []).append(number)
    return current, resolve, names


def read_certificates(path, district_counts):
    certificates = []
    for raw in open(path, "rb").read().split(b"\r\n"):
        line = raw.decode("cp437").strip()
        key, _, value = line.partition(":")
        value = value.strip()
        if key == "Todiste":
            certificates.append({"name": value, "kind": "K" if "OHCA" in value else "R",
                                 "since": 0, "cw": False, "band": None, "classes": 1,
                                 "minimums": {}})
        elif not certificates:
            continue
        cert = certificates[-1]
        if key == "Yhteydet alkaen":
            day, month, year = (int(x) for x in value.split("."))
            cert["since"] = year * 10000 + month * 100 + day
        elif key == "L\u00e4hetelaji":
            cert["cw"] = value.upper().startswith("C")
        elif key == "Taajuusalue" and value.startswith("\u2265"):
            cert["band"] = "V" if int(re.search(r"\d+", value).group()) < 432 else "U"
        elif key == "Luokka" and value:
            cert["classes"] = 3
        elif re.fullmatch(r"OH\d|Yht\.", key):
            row = 10 if key == "Yht." else int(key[2])
            numbers = []
            for word in (value.split() + ["0", "0", "0"])[:3]:
                n = district_counts[row] if word == "Kaikki" else int(word)
                numbers.append(min(n, district_counts[row]) if cert["kind"] == "K" else n)
            cert["minimums"][row] = numbers
    return certificates


BAND_ORDER = ["160m", "80m", "40m", "20m", "10m", "6m", "2m", "70cm"]
FREQ_BANDS = [("80m", 3.5, 4.0), ("40m", 7.0, 7.3), ("20m", 14.0, 14.35), ("10m", 28.0, 29.7),
              ("6m", 50.0, 54.0), ("2m", 144.0, 148.0), ("70cm", 420.0, 450.0)]


def read_log(path):
    text = open(path, "rb").read().decode("utf-8")
    text = text[text.upper().index("<EOH>") + 5:]
    records, broken = [], 0
    for chunk in re.split(r"<eor>", text, flags=re.I)[:-1]:
        fields = {}
        ok = True
        for name, length, rest in re.findall(r"<([A-Za-z_]+):([^:>]*)(?::\w)?>([^<]*)", chunk):
            if not length.isdigit():
                ok = False
                continue
            fields[name.upper()] = rest[:int(length)].strip()
        if ok:
            records.append(fields)
        else:
            broken += 1
    return records, broken


def band_of(fields):
    band = fields.get("BAND", "").lower()
    if band in BAND_ORDER:
        return band
    if "FREQ" in fields:
        mhz = float(fields["FREQ"])
        for name, low, high in FREQ_BANDS:
            if low <= mhz <= high:
                return name
    return None


def main():
    binary, examples = sys.argv[1], sys.argv[2]
    current, resolve, names = read_register(os.path.join(examples, "OHCS.TXT"))
    district_counts = [0] * 11
    for number in current:
        district_counts[number // 100] += 1
        district_counts[10] += 1
    certificates = read_certificates(os.path.join(examples, "OHCAS.TXT"), district_counts)
    records, broken = read_log(os.path.join(examples, "LOKI.ADI"))

    contacts, unplaced = [], []
    in_finland = 0
    for r in records:
        call = r.get("CALL", "").upper()
        if call.endswith("/MM") or call.endswith("/AM"):
            continue
        if "DXCC" in r:
            if r["DXCC"] not in ("224", "5"):
                continue
        elif not re.match(r"O[F-J]\d", call.split("/")[0]) or call.startswith("OJ0"):
            continue
        in_finland += 1
        state = r.get("STATE")
        if state is not None:
            number = resolve(int(state))
            if number is None:
                continue
        else:
            found = names.get(r.get("QTH", "").upper(), [])
            if len(found) != 1:
                unplaced.append(r)
                continue
            number = found[0]
        if r.get("MY_DXCC", "224") not in ("224", "5"):
            continue  # made from abroad: no own district
        own = resolve(int(r["MY_STATE"])) if "MY_STATE" in r else None
        confirmed = r.get("QSL_RCVD") in ("Y", "V") or r.get("LOTW_QSL_RCVD") in ("Y", "V")
        contacts.append({"number": number, "own": own // 100 if own else None, "call": call,
                         "date": int(r.get("QSO_DATE", "0")), "band": band_of(r),
                         "mode": r.get("MODE", "").upper(), "prop": r.get("PROP_MODE", ""),
                         "confirmed": confirmed})
    for u in unplaced:
        if u.get("QSL_RCVD") in ("Y", "V") or u.get("LOTW_QSL_RCVD") in ("Y", "V"):
            for c in contacts:
                if (c["call"], c["date"], c["band"]) == (u["CALL"].upper(), int(u["QSO_DATE"]),
                                                         band_of(u)):
                    c["confirmed"] = True

    # The program's report, written through its menu.
    work = tempfile.mkdtemp()
    try:
        for name in ("OHCS.TXT", "OHCAS.TXT", "LOKI.ADI"):
            shutil.copy(os.path.join(examples, name), work)
        subprocess.run([binary, "LOKI.ADI"], cwd=work, input=b"wtW.TXT\rx", timeout=30,
                       stdout=subprocess.DEVNULL, check=True)
        report = open(os.path.join(work, "W.TXT"), "rb").read().decode("cp437")
    finally:
        shutil.rmtree(work)

    failures = []

    def expect(what, found, wanted):
        if found != wanted:
            failures.append("%s: the report has %r, the count %r" % (what, found, wanted))

    head = re.search(r"Yhteyksi\u00e4 (\d+), joista Suomeen (\d+); kunta tiedossa (\d+)", report)
    expect("contacts", [int(x) for x in head.groups()], [len(records), in_finland, len(contacts)])
    expect("broken", int(re.search(r"Rikkin\u00e4isi\u00e4 tietueita (\d+)", report).group(1)),
           broken)

    sections = report.split("\f")[:len(certificates)]
    for cert, section in zip(certificates, sections):
        def counts(c):
            if cert["since"] and c["date"] < cert["since"]:
                return False
            if cert["cw"] and c["mode"] != "CW":
                return False
            order = BAND_ORDER.index(c["band"]) if c["band"] in BAND_ORDER else -1
            if cert["band"] == "V" and order < BAND_ORDER.index("2m"):
                return False
            if cert["band"] == "U" and order < BAND_ORDER.index("70cm"):
                return False
            if cert["kind"] == "R":
                return c["prop"] in ("AUR", "AUE")
            return c["prop"] not in ("RPT", "ECH", "INTERNET")

        groups = {}
        for c in contacts:
            if counts(c):
                g = groups.setdefault(c["own"], {"worked": set(), "confirmed": set()})
                g["worked"].add(c["number"])
                if c["confirmed"]:
                    g["confirmed"].add(c["number"])
        own = max(groups, key=lambda k: (len(groups[k]["confirmed"]), len(groups[k]["worked"]),
                                         -(k if k is not None else 99)))
        name = cert["name"]
        expect(name + " own district", re.search(r"Oma OH-piiri OH(\d)", section).group(1),
               str(own))
        worked, confirmed = groups[own]["worked"], groups[own]["confirmed"]
        rows = re.findall(r"\u2551(OH\d|Yht\.) +\u2502([ \d]+)\u2502 *(\d+) *\u2502 *(\d+)", section)
        for label, _required, w, c in rows:
            if cert["kind"] == "R" or label == "Yht.":
                want = (len(worked), len(confirmed))
            else:
                d = int(label[2])
                want = (sum(1 for n in worked if n // 100 == d),
                        sum(1 for n in confirmed if n // 100 == d))
            expect("%s %s" % (name, label), (int(w), int(c)), want)
        expect(name + " rows", len(rows), 1 if cert["kind"] == "R" else 11)

    for failure in failures:
        print(failure)
    print("%d certificates checked, %d differences" % (len(sections), len(failures)))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
