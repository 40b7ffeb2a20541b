#!/usr/bin/env python3
"""Writes the sample log examples/LOKI.ADI: a made-up station's log in ADIF's ADI form.

Usage: make_sample_log.py [--register FILE] [--out FILE] [--check]

Every contact in it is made up, from a fixed seed, so the file is the same on every run: the
calls are invented and match no real station's log. It is in the styles of several logging
programs at once, so that the program's reader meets each of them in one file: a header, field
names in upper and lower case, type indicators, the band given by BAND alone or by FREQ alone,
the municipality by STATE or by QTH, former municipalities' numbers, Åland, portable calls,
duplicates, paper and LoTW confirmations (some only as a LoTW-style record without
municipality), aurora contacts on 2 m and 70 cm, contacts abroad and one broken record.

The own station works from Helsinki (MY_STATE 206) and, for a few contacts, from a summer
place in Turku (MY_STATE 189). The municipalities come from the register (default:
examples/OHCS.TXT), current and former. With --check nothing is written: the log is made in
memory and compared with the file.
"""
import argparse
import os
import random
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SEED = 2026


def read_register(path):
    current, former = [], []
    with open(path, "rb") as f:
        for raw in f.read().split(b"\r\n"):
            line = raw.decode("cp437")
            if len(line) < 4:
                continue
            number = int(line[:3])
            if line[3] == ">":
                successor = int(line[4:7]) if line[4:5].isdigit() else None
                former.append((number, line[7:] if successor is not None else line[4:], successor))
            else:
                current.append((number, line[3:]))
    return current, former


BANDS = [("80m", 3.5, 3.8), ("40m", 7.0, 7.2), ("20m", 14.0, 14.35), ("10m", 28.0, 29.0),
         ("6m", 50.0, 50.5)]
VHF = [("2m", 144.0, 144.4), ("70cm", 432.0, 432.4)]
CALL_LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"


class Writer:
    """One ADI record at a time, in one of the loggers' styles."""

    def __init__(self, rng):
        self.rng = rng
        self.out = []

    def record(self, fields, style):
        # The TIME_ON that every logger writes, after the date: of the call and the date, so
        # that the records of one contact (a LoTW report's, a duplicate) give the same time.
        names = [name for name, _value in fields]
        if "QSO_DATE" in names and "TIME_ON" not in names:
            at = names.index("QSO_DATE") + 1
            assert fields[0][0] == "CALL"
            call, date = fields[0][1].upper(), fields[at - 1][1]
            minute = zlib.crc32(("%s %s" % (call, date)).encode("ascii")) % 1440
            fields = fields[:at] + [("TIME_ON", "%02d%02d" % divmod(minute, 60))] + fields[at:]
        parts = []
        for name, value in fields:
            if value is None:
                continue
            data = value.encode("utf-8")
            tag = name.lower() if style == "lower" else name
            if style == "typed" and name == "QSO_DATE":
                parts.append("<%s:%d:D>%s" % (tag, len(data), value))
            elif style == "typed" and name in ("FREQ", "DXCC"):
                parts.append("<%s:%d:N>%s" % (tag, len(data), value))
            else:
                parts.append("<%s:%d>%s" % (tag, len(data), value))
        end = "<eor>" if style == "lower" else "<EOR>"
        separator = "\r\n" if style == "typed" else " "
        self.out.append(separator.join(parts) + separator + end + "\r\n")


def make_log(register_path):
    rng = random.Random(SEED)
    current, former = read_register(register_path)
    resolved_former = [f for f in former if f[2] is not None]
    w = Writer(rng)
    used_calls = set()

    def new_call(district, prefix="OH"):
        while True:
            call = "%s%d%s" % (prefix, district, "".join(rng.choice(CALL_LETTERS)
                                                         for _ in range(rng.choice((2, 3)))))
            if call not in used_calls:
                used_calls.add(call)
                return call

    def date():
        return "%04d%02d%02d" % (rng.randint(2015, 2025), rng.randint(1, 12), rng.randint(1, 28))

    def band_fields(bands):
        band, low, high = rng.choice(bands)
        freq = "%.3f" % rng.uniform(low, high)
        how = rng.choice(("band", "freq", "both"))
        return [("BAND", band if how != "freq" else None), ("FREQ", freq if how != "band" else None)]

    def confirmation():
        roll = rng.random()
        if roll < 0.35:
            return [("QSL_RCVD", "Y")]
        if roll < 0.6:
            return [("LOTW_QSL_RCVD", "Y")]
        return [("QSL_RCVD", "N")]

    styles = ("upper", "lower", "typed")
    own = [("MY_DXCC", "224"), ("MY_STATE", "206")]
    summer = [("MY_DXCC", "224"), ("MY_STATE", "189")]
    mainland = [c for c in current if c[0] >= 100]
    aland = [c for c in current if c[0] < 100]

    # Contacts in Finland by STATE, from home.
    for _ in range(260):
        number, _name = rng.choice(mainland)
        mode = rng.choice(("CW", "SSB", "FT8"))
        fields = [("CALL", new_call(number // 100)), ("QSO_DATE", date())] + band_fields(BANDS)
        fields += [("MODE", mode), ("DXCC", "224"), ("STATE", "%03d" % number)]
        w.record(fields + confirmation() + own, rng.choice(styles))
    # By former numbers, some of them chains.
    for number, _name, _successor in rng.sample(resolved_former, 20):
        fields = [("CALL", new_call(number // 100)), ("QSO_DATE", date())] + band_fields(BANDS)
        fields += [("MODE", "CW"), ("STATE", "%03d" % number)]
        w.record(fields + confirmation() + own, rng.choice(styles))
    # The municipality by name in QTH only, as some loggers keep it; UTF-8 and any case.
    for number, name in rng.sample(mainland, 12):
        qth = rng.choice((name, name.upper(), name.lower()))
        fields = [("CALL", new_call(number // 100)), ("QSO_DATE", date())] + band_fields(BANDS)
        fields += [("MODE", "SSB"), ("DXCC", "224"), ("QTH", qth)]
        w.record(fields + confirmation() + own, rng.choice(styles))
    # Åland, by DXCC 5 or by the OH0 prefix alone.
    for number, _name in rng.sample(aland, 8):
        call = new_call(0, rng.choice(("OH", "OF")))
        dxcc = [("DXCC", "5")] if rng.random() < 0.5 else []
        fields = [("CALL", call), ("QSO_DATE", date())] + band_fields(BANDS) + [("MODE", "SSB")]
        w.record(fields + dxcc + [("STATE", "%03d" % number)] + confirmation() + own, "upper")
    # Portable stations: a call with /P, and one signing from Åland.
    for call, number in (("OH3XYZ/P", 341), ("OH0/OH2QWE", 1), ("OH8ABC/M", 824)):
        fields = [("CALL", call), ("QSO_DATE", date()), ("BAND", "40m"), ("MODE", "CW"),
                  ("STATE", "%03d" % number), ("QSL_RCVD", "Y")]
        w.record(fields + own, "upper")
    # From the summer place in OH1: these count only for OH1 as the own district.
    for _ in range(12):
        number, _name = rng.choice(mainland)
        fields = [("CALL", new_call(number // 100)), ("QSO_DATE", date()), ("BAND", "80m"),
                  ("MODE", "SSB"), ("STATE", "%03d" % number)]
        w.record(fields + confirmation() + summer, "upper")
    # Aurora on 2 m and 70 cm, confirmed by card.
    for number, _name in rng.sample(mainland, 24):
        mode = rng.choice(("CW", "SSB"))
        fields = [("CALL", new_call(number // 100)), ("QSO_DATE", date())] + band_fields(VHF)
        fields += [("MODE", mode), ("STATE", "%03d" % number),
                   ("PROP_MODE", rng.choice(("AUR", "AUR", "AUE"))), ("QSL_RCVD", "Y")]
        w.record(fields + own, rng.choice(styles))
    # Through a repeater: counts for no municipality certificate.
    for number, _name in rng.sample(mainland, 3):
        fields = [("CALL", new_call(number // 100)), ("QSO_DATE", date()), ("BAND", "2m"),
                  ("MODE", "FM"), ("STATE", "%03d" % number), ("PROP_MODE", "RPT"),
                  ("QSL_RCVD", "Y")]
        w.record(fields + own, "upper")
    # Unconfirmed in the log, confirmed by a LoTW-style record without municipality.
    for number, _name in rng.sample(mainland, 6):
        call, when = new_call(number // 100), date()
        w.record([("CALL", call), ("QSO_DATE", when), ("BAND", "20m"), ("MODE", "FT8"),
                  ("STATE", "%03d" % number)] + own, "upper")
        w.record([("CALL", call.lower()), ("QSO_DATE", when), ("FREQ", "14.074"),
                  ("MODE", "FT8"), ("DXCC", "224"), ("LOTW_QSL_RCVD", "Y")], "upper")
    # Duplicates: the same contact logged twice.
    for record in rng.sample(w.out[:200], 5):
        w.out.append(record)
    # Contacts in Finland whose municipality was never logged.
    for _ in range(4):
        call = new_call(rng.randint(1, 9))
        for _ in range(rng.randint(1, 3)):
            w.record([("CALL", call), ("QSO_DATE", date()), ("BAND", "40m"), ("MODE", "SSB"),
                      ("DXCC", "224")] + own, "upper")
    # A number that no municipality has, and a station at sea.
    w.record([("CALL", new_call(5)), ("QSO_DATE", date()), ("BAND", "20m"), ("MODE", "CW"),
              ("STATE", "599")] + own, "upper")
    w.record([("CALL", "OH6ABC/MM"), ("QSO_DATE", date()), ("BAND", "20m"), ("MODE", "CW"),
              ("STATE", "670")] + own, "upper")
    # Abroad.
    for prefix, dxcc in (("DL", "230"), ("SM", "284"), ("ES", "52"), ("LA", "266")) * 10:
        fields = [("CALL", "%s%d%s" % (prefix, rng.randint(1, 9), "".join(
            rng.choice(CALL_LETTERS) for _ in range(3)))), ("QSO_DATE", date())]
        fields += band_fields(BANDS) + [("MODE", rng.choice(("CW", "SSB", "FT8"))),
                                        ("DXCC", dxcc)] + confirmation() + own
        w.record(fields, rng.choice(styles))
    # One broken record: a length that is no number.
    w.out.append("<CALL:6>OH2BRK <QSO_DATE:8>20240101 <BAND:x>20m <STATE:3>206 <EOR>\r\n")

    body = w.out[:]
    rng.shuffle(body)
    header = ("Made-up sample log of kunnat (tools/make_sample_log.py): no real station's "
              "contacts.\r\n<ADIF_VER:5>3.1.6 <PROGRAMID:6>kunnat <EOH>\r\n\r\n")
    return (header + "".join(body)).encode("utf-8")


def make_big_log(register_path, contacts):
    """A long log for timing: contacts in Finland and abroad, each with the fields that loggers
    write beside the ones counted, about 250 bytes a record."""
    rng = random.Random(SEED)
    current, _former = read_register(register_path)
    out = ["Made-up log for timing (tools/make_sample_log.py --big).\r\n<ADIF_VER:5>3.1.6<EOH>\r\n"]
    for i in range(contacts):
        number, _name = rng.choice(current)
        band, low, high = rng.choice(BANDS + VHF)
        fields = [
            ("CALL", "OH%d%s" % (number // 100, "".join(rng.choice(CALL_LETTERS) for _ in range(3)))),
            ("QSO_DATE", "%04d%02d%02d" % (rng.randint(2000, 2025), rng.randint(1, 12),
                                           rng.randint(1, 28))),
            ("TIME_ON", "%02d%02d%02d" % (rng.randint(0, 23), rng.randint(0, 59), rng.randint(0, 59))),
            ("BAND", band), ("FREQ", "%.6f" % rng.uniform(low, high)),
            ("MODE", rng.choice(("CW", "SSB", "FT8"))), ("RST_SENT", "599"), ("RST_RCVD", "579"),
            ("NAME", rng.choice(("Matti", "Liisa", "Pekka", "Anna"))),
            ("GRIDSQUARE", "KP20le"), ("DXCC", "224" if i % 5 else "230"),
            ("STATE", "%03d" % number), ("QSL_RCVD", rng.choice("YN")),
            ("MY_STATE", "206"), ("COMMENT", "tnx fer QSO, 73 es gl"),
        ]
        out.append(" ".join("<%s:%d>%s" % (k, len(v), v) for k, v in fields) + " <EOR>\r\n")
    return "".join(out).encode("ascii")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--register", default=os.path.join(ROOT, "examples", "OHCS.TXT"))
    parser.add_argument("--out", default=os.path.join(ROOT, "examples", "LOKI.ADI"))
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--big", type=int, metavar="N",
                        help="write a made-up log of N contacts for timing instead")
    args = parser.parse_args()
    if args.big:
        with open(args.out, "wb") as f:
            f.write(make_big_log(args.register, args.big))
        return
    log = make_log(args.register)
    if args.check:
        with open(args.out, "rb") as f:
            if f.read() != log:
                sys.exit("%s is not what %s makes" % (args.out, sys.argv[0]))
        return
    with open(args.out, "wb") as f:
        f.write(log)
    print("%s: %d records" % (args.out, log.count(b"<EOR>") + log.count(b"<eor>")))


if __name__ == "__main__":
    main()
