#!/bin/sh
# Runs a Windows program under wine in a prefix of the build's own:
#   wine.sh PREFIX PROGRAM [ARGUMENTS...]
# The prefix is made on first use (about 3.5 s and 700 MB); a persistent wineserver then
# spares every later start the wait for wine's helpers.
set -e
prefix=$1
shift
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$prefix"
# The lock keeps two first uses from making one prefix at once. The servers and services that
# wine starts live on: they must not inherit the lock, or they would hold it for good, nor the
# caller's output, or ctest would wait for them to close it. wineboot starts the services here,
# with their output to /dev/null, before the program does (at once when they run already).
(
  flock 9
  if [ ! -f "$prefix/system.reg" ]; then
    wineboot --init >/dev/null 2>&1 9>&- || true
  fi
  wineserver -p >/dev/null 2>&1 9>&- || true
  wineboot >/dev/null 2>&1 9>&- || true
) 9>"$prefix.lock"
exec wine "$@"
