#!/bin/sh
# kunnat.exe under wine, driven by keys through a pipe in a directory of the sample data: the
# three reports are byte for byte those of the Linux program.
#   windows_pipe_test.sh KUNNAT_EXE SOURCE_DIR
set -eu
exe=$1
source=$2
prefix=$(dirname "$exe")/wine-prefix
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$source/examples/OHCS.TXT" "$source/examples/OHCAS.TXT" "$work"
cd "$work"
status=0
printf 'ktKUNNAT.TXT\retENTISET.TXT\rttTODISTE.TXT\ra ' |
  "$source/cmake/wine.sh" "$prefix" "$exe" >screen.txt 2>&1 || status=$?
[ "$status" -eq 0 ] || { echo "exit status $status"; cat screen.txt; exit 1; }
for report in KUNNAT ENTISET TODISTE; do
  cmp "$report.TXT" "$source/tests/golden/$report.TXT"
done
# Not a console: the screen text is UTF-8.
grep -q "Luin 497 kuntaa" screen.txt && grep -q "N$(printf '\303\244')pp" screen.txt ||
  { echo "screen text:"; cat screen.txt; exit 1; }
# End of input is Esc: the program ends at the menu with status 0.
status=0
printf 'k' | "$source/cmake/wine.sh" "$prefix" "$exe" >/dev/null 2>&1 || status=$?
[ "$status" -eq 0 ] || { echo "exit status $status at the end of input"; exit 1; }
echo "the reports under wine are the Linux ones, byte for byte"
