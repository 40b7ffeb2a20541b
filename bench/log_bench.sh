#!/usr/bin/env bash
# Times the reading and counting of a 100,000-contact log (about 25 MB) against the six sample
# certificates, beside `wc -l` of the same file in the same run; then the program itself, from
# start to the end of its input, with its peak memory.
#
# Usage: bench/log_bench.sh [BUILD_DIR]   (the build needs a non-Windows build of kunnat)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$root/tools/make_sample_log.py" --big 100000 --out "$work/BIG.ADI"
cp "$root/examples/OHCS.TXT" "$root/examples/OHCAS.TXT" "$work"
ls -l "$work/BIG.ADI" | awk '{printf "log: %.1f MB\n", $5 / 1e6}'
cat "$work/BIG.ADI" >/dev/null  # in the page cache for both
for run in 1 2 3; do
  start=$(date +%s%N)
  wc -l "$work/BIG.ADI" >/dev/null
  end=$(date +%s%N)
  echo "wc -l: $(( (end - start) / 1000 )) us"
  "$build/kunnat_log_bench" "$work/OHCS.TXT" "$work/OHCAS.TXT" "$work/BIG.ADI"
done
if command -v /usr/bin/time >/dev/null; then
  (cd "$work" && printf 'x' | /usr/bin/time -f "the program: %e s, peak %M kB" "$build/kunnat" BIG.ADI >/dev/null)
fi
