#!/usr/bin/env bash
# The cost of a log: the program started with a 200,000-record log (about 27 MB, written by
# bench/make_bench_log.py as loggers and LoTW write them) and ended at once, less the program
# started without it, beside `wc -l` of the same file; the time as a ratio to wc's, and the
# peak memory beside the program's without a log. The best of several runs of each, the file
# in the page cache. Then the reading and counting alone (kunnat_log_bench).
#
# Usage: bench/log_bench.sh [BUILD_DIR] [RECORDS]   (a non-Windows build of kunnat)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
records=${2:-200000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/examples/OHCS.TXT" "$root/examples/OHCAS.TXT" "$work"
python3 "$root/bench/make_bench_log.py" "$work/OHCS.TXT" "$records" "$work/BIG.ADI"
python3 - "$build/kunnat" "$work" <<'PYTHON'
import os, resource, subprocess, sys, time

program, work = sys.argv[1], sys.argv[2]
log = os.path.join(work, "BIG.ADI")
open(log, "rb").read()  # in the page cache


def best(command, runs=7, stdin=None):
    seconds, peak = [], []
    for _ in range(runs):
        before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        start = time.perf_counter()
        subprocess.run(command, cwd=work, input=stdin, stdout=subprocess.DEVNULL, check=True)
        seconds.append(time.perf_counter() - start)
        peak.append(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
    return min(seconds), max(peak)


wc, _ = best(["wc", "-l", log])
plain, _ = best([program], stdin=b"x")
with_log, _ = best([program, "BIG.ADI"], stdin=b"x")


def peak_of(command, stdin):
    out = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, cwd=work, input=stdin,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=True)
    return int(out.stderr.split()[-1])


memory_plain = peak_of([program], b"x")
memory_log = peak_of([program, "BIG.ADI"], b"x")
cost = with_log - plain
print("log: %.1f MB" % (os.path.getsize(log) / 1e6))
print("wc -l: %.1f ms; the program: %.1f ms without the log, %.1f ms with it" %
      (wc * 1e3, plain * 1e3, with_log * 1e3))
# On one CPU the log is read and counted in one pass; on several, in parts side by side.
goal = "at most 16, aim 10" if len(os.sched_getaffinity(0)) == 1 else "at most 3.7"
print("the log's time: %.1f ms, %.1f times wc -l (goal: %s)" % (cost * 1e3, cost / wc, goal))
print("the log's memory: %.1f MB more than without it (%d kB against %d kB; goal: at most 4 MB)" %
      ((memory_log - memory_plain) / 1024, memory_log, memory_plain))
PYTHON
"$build/kunnat_log_bench" "$work/OHCS.TXT" "$work/OHCAS.TXT" "$work/BIG.ADI"
