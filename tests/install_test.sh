#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and runs the installed program on the installed
# sample data, as a user who installed it would.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

DESTDIR=$stage/root cmake --install "$build" --prefix /usr >/dev/null
root=$stage/root/usr
for file in bin/kunnat share/man/man1/kunnat.1 share/kunnat/examples/OHCS.TXT \
  share/kunnat/examples/OHCAS.TXT share/doc/kunnat/README.md share/doc/kunnat/data-source.md; do
  [[ -f $root/$file ]] || { echo "not installed: $file"; exit 1; }
done

mkdir "$stage/work"
cp "$root/share/kunnat/examples/OHCS.TXT" "$root/share/kunnat/examples/OHCAS.TXT" "$stage/work"
status=0
output=$(cd "$stage/work" && "$root/bin/kunnat" </dev/null) || status=$?
[[ $status -eq 0 ]] || { echo "exit status $status at the end of input"; exit 1; }
expected=$'Luin 500 kuntaa\r\nLuin tiedot 6 kuntatodisteesta\r\n'
[[ $output == "$expected"* ]] || { echo "unexpected start: ${output:0:80}"; exit 1; }

if command -v man >/dev/null 2>&1; then
  found=$(man -M "$root/share/man" -w kunnat)
  [[ $found == "$root/share/man/man1/kunnat.1"* ]] || { echo "man finds $found"; exit 1; }
fi
if command -v groff >/dev/null 2>&1; then
  warnings=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$root/share/man/man1/kunnat.1" 2>&1)
  [[ -z $warnings ]] || { echo "manual page warnings: $warnings"; exit 1; }
fi
echo "installed program runs and its manual page is in place"
