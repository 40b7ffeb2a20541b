#!/usr/bin/env python3
"""Counts the sample log against the sample certificates on its own, and holds the program's
Workkimistiedot report of it to that count.

Usage: sample_log_check.py KUNNAT_BINARY EXAMPLES_DIR

The sample log is well formed apart from its one broken record, so a plain reading of it will
do here; the rules are those of the manual page, written again independently of the program.
Beside the sample log the program reads a second log made here: LoTW's confirmations of some of
the sample's contacts (confirmations, not contacts) and a few contacts that it holds twice
(counted once).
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


def read_log(text):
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


def field(name, value):
    return "<%s:%d>%s" % (name, len(value.encode("utf-8")), value)


def second_log(records):
    """LoTW's confirmations of every fourth of the sample's contacts in Finland with a
    municipality, three contacts with a time, each twice, and two aurora contacts from the
    municipality worked."""
    lines = ["Made for the check <EOH>"]
    finnish = [r for r in records if r.get("DXCC") in ("224", "5") and "STATE" in r]
    for r in finnish[::4]:
        if "QSO_DATE" in r and band_of(r):
            lines.append(field("CALL", r["CALL"]) + field("QSO_DATE", r["QSO_DATE"]) +
                         field("BAND", band_of(r)) + field("DXCC", r["DXCC"]) +
                         field("LOTW_QSL_RCVD", "Y") + "<EOR>")
    for call, state, dxcc in (("OH1TWO", "101", "224"), ("OH9TWO", "698", "224"),
                              ("SM5TWO", None, "284")):
        record = (field("CALL", call) + field("QSO_DATE", "20240601") + field("TIME_ON", "1200") +
                  field("BAND", "20m") + field("MODE", "CW") + field("DXCC", dxcc) +
                  (field("STATE", state) if state else "") + field("MY_STATE", "206") +
                  field("QSL_RCVD", "Y") + "<EOR>")
        lines += [record, record]
    # Aurora contacts, each made from the municipality worked: one of them may count.
    for call, state in (("OH2AUA", "205"), ("OH2AUB", "204")):
        lines.append(field("CALL", call) + field("QSO_DATE", "20240602") + field("BAND", "2m") +
                     field("MODE", "SSB") + field("PROP_MODE", "AUR") + field("DXCC", "224") +
                     field("STATE", state) + field("MY_STATE", state) + field("QSL_RCVD", "Y") +
                     "<EOR>")
    return "\r\n".join(lines) + "\r\n"


def main():
    binary, examples = sys.argv[1], sys.argv[2]
    current, resolve, names = read_register(os.path.join(examples, "OHCS.TXT"))
    district_counts = [0] * 11
    for number in current:
        district_counts[number // 100] += 1
        district_counts[10] += 1
    certificates = read_certificates(os.path.join(examples, "OHCAS.TXT"), district_counts)
    sample = open(os.path.join(examples, "LOKI.ADI"), "rb").read().decode("utf-8")
    records, broken = read_log(sample)
    extra = second_log(records)
    extra_records, _ = read_log(extra)
    for r in records:
        r["log"] = 0
    for r in extra_records:
        r["log"] = 1
    # A contact held twice (call, date, time, band and mode alike) is one: the copy that gives
    # a municipality (here: one with STATE or QTH) in place of one that gives none, confirmed
    # where either copy is.
    def confirms(r):
        return r.get("QSL_RCVD") in ("Y", "V") or r.get("LOTW_QSL_RCVD") in ("Y", "V")

    def placed(r):
        return "STATE" in r or "QTH" in r

    seen, distinct = {}, []
    for r in records + extra_records:
        key = (r.get("CALL", "").upper(), r.get("QSO_DATE"), r.get("TIME_ON"), band_of(r),
               r.get("MODE", "").upper())
        if r.get("QSO_DATE") and r.get("TIME_ON"):
            if key in seen:
                kept = distinct[seen[key]]
                counted, copy = (r, kept) if placed(r) and not placed(kept) else (kept, r)
                if confirms(copy) and not confirms(counted):
                    counted = dict(counted)
                    for name in ("QSL_RCVD", "LOTW_QSL_RCVD"):
                        if name in copy:
                            counted[name] = copy[name]
                distinct[seen[key]] = counted
                continue
            seen[key] = len(distinct)
        distinct.append(r)

    contacts, unplaced = [], []
    in_finland = 0
    for r in distinct:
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
                         "own_number": own, "log": r["log"],
                         "date": int(r.get("QSO_DATE", "0")), "band": band_of(r),
                         "mode": r.get("MODE", "").upper(), "prop": r.get("PROP_MODE", ""),
                         "confirmed": confirmed})
    # A confirmed contact without municipality confirms those of the same call, date and band;
    # one that confirms another log's contact is a confirmation, not a contact.
    confirmations = 0
    for u in unplaced:
        if u.get("QSL_RCVD") in ("Y", "V") or u.get("LOTW_QSL_RCVD") in ("Y", "V"):
            other_log = False
            for c in contacts:
                if (c["call"], c["date"], c["band"]) == (u["CALL"].upper(), int(u["QSO_DATE"]),
                                                         band_of(u)):
                    c["confirmed"] = True
                    other_log = other_log or c["log"] != u["log"]
            if other_log:
                confirmations += 1

    # The program's report, written from its viewer (UTF-8) through the menu.
    work = tempfile.mkdtemp()
    try:
        for name in ("OHCS.TXT", "OHCAS.TXT", "LOKI.ADI"):
            shutil.copy(os.path.join(examples, name), work)
        with open(os.path.join(work, "LOTW.ADI"), "wb") as f:
            f.write(extra.encode("utf-8"))
        subprocess.run([binary, "LOKI.ADI", "LOTW.ADI"], cwd=work, input=b"wtW.TXT\rx",
                       timeout=30, stdout=subprocess.DEVNULL, check=True)
        report = open(os.path.join(work, "W.TXT"), "rb").read().decode("utf-8")
    finally:
        shutil.rmtree(work)

    failures = []

    def expect(what, found, wanted):
        if found != wanted:
            failures.append("%s: the report has %r, the count %r" % (what, found, wanted))

    head = re.search(r"Yhteyksi\u00e4 (\d+), joista Suomeen (\d+); kunta tiedossa (\d+)", report)
    expect("contacts", [int(x) for x in head.groups()],
           [len(distinct) - confirmations, in_finland - confirmations, len(contacts)])
    found = re.search(r"Vahvistuksia muista lokeista (\d+)", report)
    expect("confirmations", int(found.group(1)) if found else 0, confirmations)
    expect("broken", int(re.search(r"Virheellisi\u00e4 tietueita (\d+)", report).group(1)),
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

        def tally(own_group):
            """The worked and confirmed municipalities of the contacts made from one own
            district; an aurora certificate counts one municipality at most that was worked
            only from itself."""
            others, itself = {}, {}
            for c in contacts:
                if c["own"] != own_group or not counts(c):
                    continue
                from_itself = cert["kind"] == "R" and c["own_number"] == c["number"]
                table = itself if from_itself else others
                entry = table.setdefault(c["number"], {"confirmed": False, "dates": []})
                entry["confirmed"] = entry["confirmed"] or c["confirmed"]
                entry["dates"].append((c["date"] == 0, c["date"], c["confirmed"]))
            worked = set(others)
            confirmed = {n for n, e in others.items() if e["confirmed"]}
            candidates = []
            for n, e in itself.items():
                if e["confirmed"] and n not in confirmed:
                    first = min(d[:2] for d in e["dates"] if d[2])
                    candidates.append((0, first, n, True))
                elif n not in worked:
                    candidates.append((1, min(d[:2] for d in e["dates"]), n, False))
            if candidates:
                _, _, n, is_confirmed = min(candidates)
                worked.add(n)
                if is_confirmed:
                    confirmed.add(n)
            return worked, confirmed

        def reached(own_group, confirmed):
            best = -1
            for column in range(cert["classes"]):
                if cert["kind"] == "K":
                    ok = all(sum(1 for n in confirmed if n // 100 == row) >= m[column]
                             for row, m in cert["minimums"].items() if row < 10)
                    ok = ok and len(confirmed) >= cert["minimums"].get(10, [0, 0, 0])[column]
                else:
                    ok = own_group is not None and len(confirmed) >= \
                        cert["minimums"].get(own_group, [0, 0, 0])[column]
                if ok:
                    best = column
            return best

        groups = {}
        for own_group in {c["own"] for c in contacts if counts(c)}:
            worked, confirmed = tally(own_group)
            groups[own_group] = {"worked": worked, "confirmed": confirmed,
                                 "reached": reached(own_group, confirmed)}
        own = max(groups, key=lambda k: (groups[k]["reached"], len(groups[k]["confirmed"]),
                                         len(groups[k]["worked"]), -(k if k is not None else 10)))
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

        # The hunt list for the next class: the municipalities worked but not confirmed that
        # would count, and those not worked, in the districts short of their minimum, or in
        # every district where the total is short beyond them.
        following = groups[own]["reached"] + 1
        summary = re.search(r"^%s: (.*?)\r?$" % re.escape(name), report, re.M)
        summary = summary.group(1) if summary else None
        if following >= cert["classes"] or (cert["kind"] == "R" and own is None):
            expect(name + " hunt list", "Kuittaa n\u00e4m\u00e4" in section or
                   "Workkimatta:" in section, False)
            if cert["classes"] == 3:
                expect(name + " summary", summary,
                       "korkein luokka %s saavutettu" % ["III", "II", "I"][following - 1])
            elif cert["kind"] == "K" or own is not None:
                expect(name + " summary", summary, "saavutettu")
            continue
        minimums = cert["minimums"]
        short = {d: 0 for d in range(10)}
        if cert["kind"] == "K":
            for d in range(10):
                have = sum(1 for n in confirmed if n // 100 == d)
                short[d] = max(0, minimums.get(d, [0, 0, 0])[following] - have)
            total = max(0, minimums.get(10, [0, 0, 0])[following] - len(confirmed))
        else:
            total = max(0, minimums.get(own, [0, 0, 0])[following] - len(confirmed))
        rest = total - sum(short.values())
        hunted = {d for d in range(10) if short[d] > 0 or rest > 0}
        _, _, hunt = section.partition("puuttuu:")
        chase_part, _, unworked_part = hunt.partition("Workkimatta:")
        to_confirm = sorted(n for n in worked - confirmed if n // 100 in hunted)
        expect(name + " to confirm",
               [int(n) for n in re.findall(r"^     (\d{3}) ", chase_part, re.M)], to_confirm)
        # Where any municipality would do and those still to work in the districts that are
        # not short themselves are more than five times the need and more than 20, those
        # districts are given as counts alone.
        to_work = sorted(n for n in current if n // 100 in hunted and n not in worked)
        elsewhere = [n for n in to_work if short[n // 100] == 0]
        counted_only = len(elsewhere) > 5 * max(rest, 0) and len(elsewhere) > 20
        named_part, _, counts_part = re.split(r"(k\u00e4y[^\r\n]*:\r?\n)",
                                              unworked_part + "k\u00e4y:\n", maxsplit=1)
        counts = {int(d): int(n) for d, n in re.findall(r"OH(\d): (\d+) kun", counts_part)}
        wanted_counts = {}
        if counted_only:
            for n in elsewhere:
                wanted_counts[n // 100] = wanted_counts.get(n // 100, 0) + 1
        expect(name + " to work",
               sorted(int(n) for n in re.findall(r"(?:^     |  )(\d{3}) ", named_part, re.M)),
               [n for n in to_work if not (counted_only and short[n // 100] == 0)])
        expect(name + " to work by district", counts, wanted_counts)

        # The summary at the report's beginning: the class reached, and what the next lacks in
        # all and how many of the municipalities worked would count once confirmed.
        lacking = max(total, sum(short.values()))
        word = "kunta" if lacking == 1 else "kuntaa"
        if cert["classes"] == 1:
            start = "ei viel\u00e4 saavutettu; puuttuu"
        elif following == 0:
            start = "ei viel\u00e4 luokkaa; luokkaan III puuttuu"
        else:
            start = "luokka %s; luokkaan %s puuttuu" % (["III", "II", "I"][following - 1],
                                                       ["III", "II", "I"][following])
        expect(name + " summary", summary,
               "%s %d %s, kuittaamatta %d" % (start, lacking, word, len(to_confirm)))

    for failure in failures:
        print(failure)
    print("%d certificates checked, %d differences" % (len(sections), len(failures)))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
