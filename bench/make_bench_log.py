#!/usr/bin/env python3
"""Writes a large ADI log for the log benchmark, as loggers and LoTW write them: 7 to 15
fields a record, about one record in ten with the municipality's name in QTH instead of its
number in STATE, one in twenty with a broken specifier, field names and values in mixed case.
Seeded: the same arguments give the same file.

Usage: make_bench_log.py OHCS.TXT RECORDS OUT.ADI
"""
import random
import sys

BANDS = [("160m", 1.840), ("80m", 3.700), ("40m", 7.074), ("20m", 14.074), ("15m", 21.074),
         ("10m", 28.074), ("6m", 50.313), ("2m", 144.300), ("70cm", 432.200)]
MODES = ["SSB", "CW", "FT8", "FT4", "RTTY", "FM"]
FOREIGN = ["DL", "SM", "OZ", "LA", "ES", "G", "F", "I", "EA", "UA", "K", "JA", "VK", "YL"]


def register(path):
    current = []
    for raw in open(path, "rb").read().split(b"\r\n"):
        line = raw.decode("cp437")
        if len(line) > 3 and line[:3].isdigit() and line[3] != ">":
            current.append((line[:3], line[3:]))
    return current


def spell(rng, name):
    """A field name as one logger or another writes it."""
    return rng.choice([name, name.lower(), name.capitalize()])


def field(rng, name, value):
    return "<%s:%d>%s" % (spell(rng, name), len(value.encode("utf-8")), value)


def main():
    municipalities = register(sys.argv[1])
    records = int(sys.argv[2])
    rng = random.Random(20261224)
    out = ["Made for the log benchmark\r\n<ADIF_VER:5>3.1.6 <PROGRAMID:5>bench <EOH>\r\n"]
    for i in range(records):
        band, mhz = rng.choice(BANDS)
        finnish = rng.random() < 0.35
        if finnish:
            call = "OH%d%s" % (rng.randrange(10), "".join(rng.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ")
                                                           for _ in range(rng.randrange(2, 4))))
        else:
            call = "%s%d%s" % (rng.choice(FOREIGN), rng.randrange(10),
                               "".join(rng.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ")
                                       for _ in range(3)))
        date = "20%02d%02d%02d" % (rng.randrange(10, 25), rng.randrange(1, 13),
                                  rng.randrange(1, 29))
        fields = [field(rng, "CALL", call.lower() if rng.random() < 0.1 else call),
                  field(rng, "QSO_DATE", date),
                  field(rng, "TIME_ON", "%02d%02d%02d" % (rng.randrange(24), rng.randrange(60),
                                                          rng.randrange(60))),
                  field(rng, "BAND", band.upper() if rng.random() < 0.3 else band),
                  field(rng, "MODE", rng.choice(MODES))]
        extras = [field(rng, "FREQ", "%.3f" % mhz),
                  field(rng, "RST_SENT", "59"),
                  field(rng, "RST_RCVD", "57"),
                  field(rng, "DXCC", "224" if finnish else "230"),
                  field(rng, "QSL_RCVD", rng.choice("YNNR")),
                  field(rng, "LOTW_QSL_RCVD", rng.choice("YNN")),
                  field(rng, "MY_STATE", "206"),
                  field(rng, "OPERATOR", "OH2XYZ"),
                  field(rng, "GRIDSQUARE", "KP20")]
        if finnish:
            number, name = rng.choice(municipalities)
            if rng.random() < 0.1:
                extras.append(field(rng, "QTH", rng.choice([name, name.upper(), name.lower()])))
            else:
                extras.append(field(rng, "STATE", number))
        rng.shuffle(extras)
        # Most records are short, as a LoTW report's: 7 to 15 fields, 8 or so on average.
        fields += extras[:min(rng.randrange(2, 11), rng.randrange(2, 11), rng.randrange(2, 11))]
        if rng.random() < 0.05:
            fields.insert(rng.randrange(1, len(fields)), "<COMMENT:x>broken")
        out.append("".join(fields) + "<EOR>\r\n")
    with open(sys.argv[3], "w", encoding="utf-8", newline="") as f:
        f.write("".join(out))


if __name__ == "__main__":
    main()
