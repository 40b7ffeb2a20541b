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
for file in bin/kunnat share/man/man1/kunnat.1.gz share/kunnat/examples/OHCS.TXT \
  share/kunnat/examples/OHCAS.TXT share/doc/kunnat/README.md share/doc/kunnat/data-source.md \
  share/doc/kunnat/copyright share/doc/kunnat/changelog.gz; do
  [[ -f $root/$file ]] || { echo "not installed: $file"; exit 1; }
done

mkdir "$stage/work"
cp "$root/share/kunnat/examples/OHCS.TXT" "$root/share/kunnat/examples/OHCAS.TXT" "$stage/work"
status=0
output=$(cd "$stage/work" && "$root/bin/kunnat" </dev/null) || status=$?
[[ $status -eq 0 ]] || { echo "exit status $status at the end of input"; exit 1; }
expected=$'Luin 452 kuntaa\r\nLuin tiedot 6 kuntatodisteesta\r\n'
[[ $output == "$expected"* ]] || { echo "unexpected start: ${output:0:80}"; exit 1; }

if command -v man >/dev/null 2>&1; then
  found=$(man -M "$root/share/man" -w kunnat)
  [[ $found == "$root/share/man/man1/kunnat.1.gz" ]] || { echo "man finds $found"; exit 1; }
fi
if command -v groff >/dev/null 2>&1; then
  warnings=$(gzip -dc "$root/share/man/man1/kunnat.1.gz" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1)
  [[ -z $warnings ]] || { echo "manual page warnings: $warnings"; exit 1; }
fi
# Debian's own checks on the package, where lintian is installed: no error, no warning.
if command -v lintian >/dev/null 2>&1 && command -v dpkg-deb >/dev/null 2>&1; then
  (cd "$build" && cpack -G DEB -B "$stage/package" >/dev/null)
  findings=$(lintian --fail-on error,warning "$stage"/package/kunnat_*.deb 2>/dev/null) ||
    { echo "lintian: $findings"; exit 1; }
fi
echo "installed program runs and its manual page is in place"
