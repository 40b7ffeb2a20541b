"""What the scripts that make the program's tables from Statistics Finland's classification
share: the classification's rows, a name as a C string in code page 437, and the writing or
checking of the made file."""
import csv
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CLASSIFICATION = os.path.join(ROOT, "tools", "data", "kunnat_2025_maakunnat.csv")


def classification():
    with open(CLASSIFICATION, encoding="utf-8") as f:
        return list(csv.DictReader(f))


def c_string(name):
    out = ""
    for byte in name.encode("cp437"):
        # Octal escapes: three digits at most, so a letter after one stays a letter.
        out += chr(byte) if 0x20 <= byte < 0x7F and chr(byte) not in '"\\' else "\\%03o" % byte
    return '"' + out + '"'


def write_or_check(target, text):
    """Writes text to target, or with --check compares them: status 1 when they differ."""
    name = os.path.basename(target)
    if sys.argv[1:] == ["--check"]:
        with open(target, encoding="ascii") as f:
            same = f.read() == text
        print("%s %s" % (name, "matches" if same else "differs from the classification"))
        sys.exit(0 if same else 1)
    with open(target, "w", encoding="ascii", newline="\n") as f:
        f.write(text)
