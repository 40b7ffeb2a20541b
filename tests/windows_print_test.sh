#!/usr/bin/env bash
# kunnat.exe printing under wine: with a print service of the tests' own whose default queue is
# a cups-pdf queue, wine's default printer is that queue, and each report arrives as a PDF with
# one page per report page. Needs root and cupsd (Debian: cups, printer-driver-cups-pdf,
# poppler-utils); skips itself (status 77) without them.
#   windows_print_test.sh KUNNAT_EXE SOURCE_DIR
set -euo pipefail
exe=$1
source=$2
prefix=$(dirname "$exe")/wine-prefix
if [[ $(id -u) -ne 0 ]] || ! command -v cupsd >/dev/null || ! command -v pdftotext >/dev/null ||
  [[ ! -e /usr/lib/cups/backend/cups-pdf ]]; then
  echo "skipped: needs root, cupsd, cups-pdf and pdftotext"
  exit 77
fi
work=$(mktemp -d)
chmod 755 "$work"  # the print service's helpers run as another user
service=$work/service
# The service's cups-pdf writes into the service's directory, never into a home.
pdf_dir=$service/pdf
trap '"$source/tests/print_service.sh" stop "$service"; [[ -n ${KEEP:-} ]] || rm -rf "$work"' EXIT
"$source/tests/print_service.sh" start "$service" >/dev/null
if [[ ! -e $service/pdf-queue ]]; then
  echo "skipped: the print service gets no cups-pdf queue here (no mount namespace)"
  exit 77
fi
cp "$source/examples/OHCS.TXT" "$source/examples/OHCAS.TXT" "$work"
export CUPS_SERVER=$service/cups.sock CUPS_SERVERROOT=$service LPDEST=pdf

jobs_submitted() {
  grep -c ' Create-Job ' "$service/log/access_log" || true
}

# Prints one menu entry on the default printer; prints the path of the PDF that came of it.
print_entry() {
  local pdf=
  local jobs_before
  jobs_before=$(jobs_submitted)
  touch "$work/marker"
  sleep 1  # a PDF of the same name may be there already: it is told apart by its time
  (cd "$work" && printf '%sk' "$1" | "$source/cmake/wine.sh" "$prefix" "$exe" >screen.txt 2>&1)
  if grep -q "Kirjoitin on kateissa" "$work/screen.txt"; then
    echo "wine found no default printer" >&2
    return 1
  fi
  for _ in $(seq 300); do
    pdf=$(find "$pdf_dir" -maxdepth 1 -name '*.pdf' -newer "$work/marker" | head -n 1)
    [[ -n $pdf ]] && break
    sleep 0.1
  done
  [[ -n $pdf ]] || { echo "no PDF for menu $1" >&2; return 1; }
  sleep 0.5  # cups-pdf may still be writing
  local jobs=$(($(jobs_submitted) - jobs_before))
  [[ $jobs -eq 1 ]] || { echo "one print of menu $1 gave $jobs jobs" >&2; return 1; }
  echo "$pdf"
}

list=$(print_entry k)
pages=$(pdfinfo "$list" | awk '/^Pages:/ { print $2 }')
text=$(pdftotext -layout "$list" -)
rm -f "$list"
[[ $pages -eq 3 ]] || { echo "the list gave $pages pages, not 3"; exit 1; }
for expected in "SUOMEN KUNNAT" "sivu 1" "Brändö" "OH4 (jatkuu)"; do
  grep -qF "$expected" <<<"$text" || { echo "no \"$expected\" in the printed list"; exit 1; }
done

tables=$(print_entry t)
text=$(pdftotext -layout "$tables" -)
rm -f "$tables"
for expected in "≥ 144 MHz" "║" "═" "Työskentelyluokka"; do
  grep -qF "$expected" <<<"$text" || { echo "no \"$expected\" in the printed tables"; exit 1; }
done
# The former list after the list in one run continues the list's pages: it begins with a form
# feed, and its first sheet must not come out empty.
touch "$work/marker"
sleep 1
(cd "$work" && printf 'kkek' | "$source/cmake/wine.sh" "$prefix" "$exe" >screen.txt 2>&1)
former=
for _ in $(seq 300); do
  former=$(find "$pdf_dir" -maxdepth 1 -name 'Entisten*.pdf' -newer "$work/marker" | head -n 1)
  [[ -n $former ]] && break
  sleep 0.1
done
[[ -n $former ]] || { echo "no PDF of the former list"; exit 1; }
sleep 0.5
first_sheet=$(pdftotext -f 1 -l 1 "$former" - | tr -d '[:space:]')
[[ -n $first_sheet ]] || { echo "the former list's first sheet is empty"; exit 1; }
echo "both reports printed as PDFs through wine's default printer; no empty first sheet"
