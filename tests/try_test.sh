#!/usr/bin/env bash
# tools/try on a build directory of the test's own (its kunnat a link to the program): the
# samples copied there, the clone's examples/ left alone, O's and M's files kept between tries,
# the samples copied afresh, a link put in their place replaced, and --fresh starting over.
#   try_test.sh SOURCE_DIR PROGRAM
set -euo pipefail
source_dir=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/build"
ln -s "$2" "$stage/build/kunnat"
try=$stage/build/try
examples=$source_dir/examples
before=$(cd "$examples" && ls -l --time-style=full-iso . && cat ./*)

run() {  # run ARGUMENT...: tools/try ARGUMENT... to the end of its input, as a try from a script
  local output status=0
  output=$("$source_dir/tools/try" "$@" "$stage/build" </dev/null) || status=$?
  [[ $status -eq 0 && $output == "Luin "*" kuntaa"$'\r\n'* ]] ||
    { echo "tools/try $*: status $status, said: ${output:0:200}"; exit 1; }
}
same() {  # same FILE...: each FILE of the try is the sample's
  local file
  for file; do
    cmp -s "$examples/$file" "$try/$file" || { echo "$file is not the sample's"; exit 1; }
  done
}

run
same OHCS.TXT OHCAS.TXT LOKI.ADI OMAT.TXT

# What O and M write, a changed register and a log that is a link to a file of the user's.
echo "Tunnus: OH3TRY" >"$try/OMAT.TXT"
echo "<CALL:5>OH1AA<EOR>" >"$try/MERKITYT.ADI"
echo "999Tyhja" >"$try/OHCS.TXT"
echo "user's own" >"$stage/own.adi"
ln -sf "$stage/own.adi" "$try/LOKI.ADI"
run
same OHCS.TXT OHCAS.TXT LOKI.ADI
[[ ! -L $try/LOKI.ADI && $(cat "$stage/own.adi") == "user's own" ]] ||
  { echo "the log was written through the link"; exit 1; }
[[ $(cat "$try/OMAT.TXT") == "Tunnus: OH3TRY" && -f $try/MERKITYT.ADI ]] ||
  { echo "O's or M's changes were not kept"; exit 1; }

run --fresh
same OHCS.TXT OHCAS.TXT LOKI.ADI OMAT.TXT
[[ ! -e $try/MERKITYT.ADI ]] || { echo "--fresh kept MERKITYT.ADI"; exit 1; }

[[ $(cd "$examples" && ls -l --time-style=full-iso . && cat ./*) == "$before" ]] ||
  { echo "examples/ changed"; exit 1; }
echo "tools/try keeps the samples and O's and M's changes in the build directory"
