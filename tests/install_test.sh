#!/usr/bin/env bash
# Builds the program in a directory of its own, installs it there under DESTDIR as a user or a
# package would, and checks what a user of the installation meets. The build directory of the
# tests is left alone (its install_manifest.txt stays the user's own).
#   install_test.sh SOURCE_DIR install [CMAKE_ARGUMENT...]   the installed files and program
#   install_test.sh SOURCE_DIR manuals [CMAKE_ARGUMENT...]   the manual pages, with man and groff
#   install_test.sh SOURCE_DIR package [CMAKE_ARGUMENT...]   the Debian package, with lintian
#   install_test.sh SOURCE_DIR deps     tools/install-deps waiting for the package manager's locks
# A part whose tools are missing ends with status 77 (skipped), naming the Debian packages.
set -euo pipefail
source_dir=$1
part=$2
shift 2

need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: needs ${packages[$tool]-$tool}"; exit 77; }
  done
}
declare -A packages=([man]="man (Debian: man-db)" [groff]="groff (Debian: groff-base)"
  [lintian]="lintian (Debian: lintian)" [dpkg-deb]="dpkg-deb (Debian: dpkg)"
  [dpkg-shlibdeps]="dpkg-shlibdeps (Debian: dpkg-dev)" [file]="file (Debian: file)"
  [python3]="python3 (Debian: python3)")
case $part in
  install) ;;
  manuals) need man groff ;;
  package) need lintian dpkg-deb dpkg-shlibdeps file ;;
  deps) need python3 ;;
  *) echo "unknown part $part"; exit 2 ;;
esac

stage=$(mktemp -d)
holders=()
trap 'kill "${holders[@]}" 2>/dev/null || true; rm -rf "$stage"' EXIT

if [[ $part == deps ]]; then
  # install-deps runs with apt-config, apt-get and sudo of the test's own: apt-config names lock
  # files in the stage, apt-get writes down its step ("update", "install") and may fail, and a
  # holder takes a lock as apt and dpkg do (fcntl) and writes "released" as it lets it go.
  mkdir "$stage/bin" "$stage/lists" "$stage/archives" "$stage/dpkg"
  cat >"$stage/bin/hold" <<'END'
#!/usr/bin/env python3
import fcntl, sys, time
lock = open(sys.argv[1], "w")
fcntl.lockf(lock, fcntl.LOCK_EX)
print("held", flush=True)
time.sleep(float(sys.argv[2]))
with open(sys.argv[3], "a") as calls:
    calls.write("released\n")
END
  cat >"$stage/bin/apt-config" <<END
#!/bin/sh
echo "lists='$stage/lists/'"; echo "archives='$stage/archives/'"; echo "status='$stage/dpkg/status'"
END
  cat >"$stage/bin/apt-get" <<'END'
#!/usr/bin/env bash
[[ $1 == -o && $2 =~ ^DPkg::Lock::Timeout=[0-9]+$ ]] || { echo "apt-get $*" >>"$CALLS"; exit 1; }
echo "$3" >>"$CALLS"
if [[ $3 == update && $UPDATE == fails ]]; then exit 100; fi
# Another program takes the lock between the wait and the first update.
if [[ $3 == update && $UPDATE == loses-lock && $(grep -c update "$CALLS") -eq 1 ]]; then
  exec 3< <(exec hold "$STAGE/lists/lock" 2 "$CALLS")
  read -r -u 3
  exit 100
fi
END
  printf '#!/bin/sh\nexec "$@"\n' >"$stage/bin/sudo"
  chmod +x "$stage/bin"/*
  export PATH=$stage/bin:$PATH CALLS=$stage/calls STAGE=$stage

  # hold LOCK SECONDS: holds the stage's LOCK from now on, SECONDS long.
  hold() {
    exec {from}< <(exec hold "$stage/$1" "$2" "$CALLS")
    holders+=($!)
    read -r -u "$from"
  }
  # check NAME WAIT STATUS CALLS SAID: install-deps --minimal with KUNNAT_LOCK_WAIT=WAIT ends
  # with STATUS, the steps and releases in the order CALLS, and says what matches SAID.
  check() {
    local status=0 said calls
    said=$(KUNNAT_LOCK_WAIT=$2 "$source_dir/tools/install-deps" --minimal 2>&1 </dev/null \
      >/dev/null) || status=$?
    calls=$(tr '\n' ' ' <"$CALLS" 2>/dev/null)
    rm -f "$CALLS"
    [[ $status -eq $3 && $calls == "$4" && $said =~ $5 ]] ||
      { echo "$1: status $status (not $3), steps \"$calls\" (not \"$4\"), said: $said"; exit 1; }
  }
  held_by="held by process [0-9]+ \(python3\)"

  hold lists/lock 2
  check "the lists held during the update" 30 0 "released update install " \
    "^[^ ]*install-deps: waiting for the package manager: $stage/lists/lock is $held_by"\
" \(at most (30|29) seconds more\)$"
  hold dpkg/lock 2
  check "dpkg's lock held during the install" 30 0 "update released install " \
    "dpkg/lock is $held_by"
  hold archives/lock 2
  check "the archives held by a download" 30 0 "update released install " \
    "archives/lock is $held_by"
  UPDATE=loses-lock check "the lock taken between the wait and the update" 30 0 \
    "update released update install " "lists/lock is $held_by"
  hold dpkg/lock-frontend 60
  start=$SECONDS
  check "a lock held past the bound" 1 1 "update " \
    "gave up after waiting 1 second: $stage/dpkg/lock-frontend is still $held_by;"
  ((SECONDS - start <= 10)) || { echo "gave up after $((SECONDS - start)) seconds, not 1"; exit 1; }
  UPDATE=fails check "an update that fails with no lock held" 30 100 "update " "^$"
  echo "install-deps waits for each lock apt and dpkg take, and only up to the bound"
  exit 0
fi

cmake -S "$source_dir" -B "$stage/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$@" \
  >"$stage/build.log" 2>&1 && cmake --build "$stage/build" --parallel >>"$stage/build.log" 2>&1 ||
  { cat "$stage/build.log"; exit 1; }

# stage_install PREFIX: installs under $stage/PREFIX-as-a-name and prints that root.
stage_install() {
  local root=$stage/root${1//\//_}
  DESTDIR=$root cmake --install "$stage/build" --prefix "$1" >/dev/null
  echo "$root$1"
}

case $part in
install)
  root=$(stage_install /usr)
  for file in bin/kunnat share/man/man1/kunnat.1.gz share/man/fi/man1/kunnat.1.gz \
    share/doc/kunnat/examples/OHCS.TXT share/doc/kunnat/examples/OHCAS.TXT \
    share/doc/kunnat/README.md share/doc/kunnat/data-source.md share/doc/kunnat/copyright \
    share/doc/kunnat/changelog.gz; do
    [[ -f $root/$file ]] || { echo "not installed: $file"; exit 1; }
  done

  mkdir "$stage/work"
  cp "$root"/share/doc/kunnat/examples/*.TXT "$stage/work"
  status=0
  output=$(cd "$stage/work" && "$root/bin/kunnat" </dev/null) || status=$?
  [[ $status -eq 0 ]] || { echo "exit status $status at the end of input"; exit 1; }
  start=$'^Luin [1-9][0-9]* kuntaa\r\nLuin tiedot [1-9] kuntatodisteesta\r\n'
  [[ $output =~ $start ]] || { echo "unexpected start: ${output:0:80}"; exit 1; }

  echo "installed program runs on the installed sample data"
  ;;
manuals)
  root=$(stage_install /usr)
  found=$(MANPATH=$root/share/man man -w kunnat)
  [[ $found == "$root/share/man/man1/kunnat.1.gz" ]] || { echo "man finds $found"; exit 1; }
  found=$(MANPATH=$root/share/man man -L fi -w kunnat)
  [[ $found == "$root/share/man/fi/man1/kunnat.1.gz" ]] || { echo "man -L fi finds $found"; exit 1; }
  # Each page names the sample data where the prefix of the installation put it.
  for prefix in /usr /usr/local /opt/kunnat; do
    root=$(stage_install $prefix)
    for page in man1/kunnat.1.gz fi/man1/kunnat.1.gz; do
      warnings=$(gzip -dc "$root/share/man/$page" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1)
      [[ -z $warnings ]] || { echo "$prefix $page: $warnings"; exit 1; }
      text=$(gzip -dc "$root/share/man/$page" | LC_ALL=C.UTF-8 groff -man -Tutf8 -P-c)
      [[ $text == *" $prefix/share/doc/kunnat/examples"* && $text != *@KUNNAT_* ]] ||
        { echo "$prefix/share/man/$page does not name $prefix/share/doc/kunnat/examples"; exit 1; }
    done
  done
  echo "both manual pages are found, name the installed examples and render without warnings"
  ;;
package)
  (cd "$stage/build" && cpack -G DEB -B "$stage/package" >/dev/null)
  deb=$(echo "$stage"/package/kunnat_*.deb)
  # The extended description: one leading space a line, "." between paragraphs.
  description=$(dpkg-deb -f "$deb" Description)
  while IFS= read -r line; do
    [[ $line =~ ^\ [^\ ] || $line == " ." ]] || { echo "description line \"$line\""; exit 1; }
  done < <(tail -n +2 <<<"$description")
  contents=$(dpkg-deb -c "$deb")
  for file in ./usr/share/doc/kunnat/examples/OHCS.TXT ./usr/share/man/fi/man1/kunnat.1.gz; do
    [[ $contents == *" $file"$'\n'* || $contents == *" $file" ]] || { echo "not packaged: $file"; exit 1; }
  done
  # Debian's own checks, down to the pedantic ones: nothing to report.
  findings=$(lintian --pedantic -I "$deb" 2>/dev/null) || { echo "lintian failed: $findings"; exit 1; }
  [[ -z $findings ]] || { echo "lintian: $findings"; exit 1; }
  echo "the package has a well-formed description and lintian finds nothing"
  ;;
esac
