#!/bin/sh
# Repeats the trial of how a MERKITYT.ADI goes back into pyqso: a log of
# three contacts is imported as a new log, then a file shaped like
# MERKITYT.ADI (two of those contacts with DXCC and STATE) into that same
# log, through pyqso's own ADIF reader and Log.add_record, which is what its
# Import dialog calls. Prints what the log then holds.
#
# Needs Debian's pyqso and xvfb (apt-get install pyqso xvfb). Everything,
# HOME included, stays in a temporary directory that is removed at the end.
# The other loggers (xlog, fldigi, klog, cqrlog) only import through their
# dialogs; the README tells what was found for them.
set -eu

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
HOME=$work/home
export HOME
mkdir "$HOME"

cat >"$work/log.adi" <<'ADI'
Test log
<ADIF_VER:5>3.1.6 <PROGRAMID:4>test <EOH>
<CALL:6>OH2ABC <QSO_DATE:8>20240101 <TIME_ON:4>1200 <BAND:3>20m <MODE:2>CW <RST_SENT:3>599 <EOR>
<CALL:6>OH3XYZ <QSO_DATE:8>20240102 <TIME_ON:6>083015 <BAND:3>40m <MODE:3>SSB <RST_SENT:2>59 <EOR>
<CALL:5>OH0AA <QSO_DATE:8>20240103 <TIME_ON:4>1530 <BAND:3>15m <MODE:3>FT8 <EOR>
ADI

cat >"$work/MERKITYT.ADI" <<'ADI'
Kunnat
<ADIF_VER:5>3.1.6 <PROGRAMID:6>kunnat <PROGRAMVERSION:5>0.1.0 <CREATED_TIMESTAMP:15>20240201 101500 <EOH>
<CALL:6>OH2ABC <QSO_DATE:8>20240101 <TIME_ON:4>1200 <BAND:3>20m <MODE:2>CW <DXCC:3>224 <STATE:3>091 <EOR>
<CALL:6>OH3XYZ <QSO_DATE:8>20240102 <TIME_ON:6>083015 <BAND:3>40m <MODE:3>SSB <DXCC:3>224 <STATE:3>837 <EOR>
ADI

cat >"$work/trial.py" <<'PY'
import sqlite3, sys
import gi
gi.require_version("Gtk", "3.0")
from pyqso.adif import ADIF, AVAILABLE_FIELD_NAMES_ORDERED
from pyqso.log import Log

db = sqlite3.connect(sys.argv[1])
db.row_factory = sqlite3.Row
# The table as pyqso's Import creates it for a new log.
db.execute("CREATE TABLE test (id INTEGER PRIMARY KEY AUTOINCREMENT"
           + "".join(", %s TEXT" % f.lower() for f in AVAILABLE_FIELD_NAMES_ORDERED) + ")")
log = Log(db, "test")
log.add_record(ADIF().read(sys.argv[2]))
log.add_record(ADIF().read(sys.argv[3]))
print("id, call, qso_date, time_on, band, mode, dxcc, state")
for r in db.execute("SELECT id, call, qso_date, time_on, band, mode, dxcc, state FROM test"):
    print(tuple(r))
print("pyqso's Remove Duplicates would delete ids:", log.get_duplicates())
PY

xvfb-run -a /usr/bin/python3 "$work/trial.py" "$HOME/logbook.db" "$work/log.adi" "$work/MERKITYT.ADI"
