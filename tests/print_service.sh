#!/usr/bin/env bash
# A print service of the tests' own: a cupsd with its configuration, spool and queues in one
# directory, reached through its own socket, so the system's print configuration is untouched.
#
#   print_service.sh start DIR   sets up DIR, starts cupsd and prints its process id
#   print_service.sh start DIR no-history   the same, with a cupsd that forgets each job once
#                                it has ended (PreserveJobHistory No)
#   print_service.sh stop DIR    stops that cupsd
#
# Queues: capture (stores each job's bytes and options in DIR/captured), pdf (cups-pdf, PDFs in
# DIR/pdf), rejecting (does not accept jobs) and failing (its text filter fails). None is the
# server's default: a test names one with LPDEST.
#
# cups-pdf reads its configuration only from /etc/cups and otherwise writes into the home of
# the job's owner (~/PDF) and a spool of the system: cupsd runs in a mount namespace of its own
# in which a directory of DIR stands in for /etc/cups, so that cups-pdf's output, spool and log
# are all in DIR. Without a namespace (not root, no unshare, or not allowed) there is no pdf
# queue. Run by a user other than root, the service runs as that user: no root is needed.
set -euo pipefail
# cupsd and lpadmin are in the administrator's directories, which a user's PATH may leave out.
export PATH=$PATH:/usr/sbin:/sbin
command=$1
dir=$2
history=${3:-}

stop() {
  if [[ -f $dir/cupsd.pid ]]; then
    pid=$(cat "$dir/cupsd.pid")
    kill -CONT "$pid" 2>/dev/null || true
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
    rm -f "$dir/cupsd.pid"
  fi
}

if [[ $command == stop ]]; then
  stop
  exit 0
fi

mkdir -p "$dir"/{spool,cache,state,log,captured,pdf,pdf-spool,etc-cups,bin/backend,bin/filter}
chmod 755 "$dir" "$dir"/*
chmod 777 "$dir/captured" "$dir/pdf" "$dir/pdf-spool"
cat >"$dir/etc-cups/cups-pdf-kunnat.conf" <<CONF
Out $dir/pdf
AnonDirName $dir/pdf
Spool $dir/pdf-spool
Log $dir/log
UserUMask 0022
CONF
for part in cgi-bin daemon monitor notifier driver; do
  [[ -e /usr/lib/cups/$part ]] && ln -sfn "/usr/lib/cups/$part" "$dir/bin/$part"
done
for program in /usr/lib/cups/backend/* /usr/lib/cups/filter/*; do
  kind=$(basename "$(dirname "$program")")
  ln -sfn "$program" "$dir/bin/$kind/$(basename "$program")"
done

cat >"$dir/bin/backend/capture" <<'BACKEND'
#!/bin/sh
# Stores a job's bytes, options and title where the device URI points.
if [ $# -eq 0 ]; then echo 'direct capture "Unknown" "Job capture"'; exit 0; fi
out=${DEVICE_URI#capture:}
if [ -n "$6" ]; then cat "$6" >"$out/job-$1.data"; else cat >"$out/job-$1.data"; fi
printf '%s\n' "$5" >"$out/job-$1.options"
printf '%s\n' "$3" >"$out/job-$1.title"
exit 0
BACKEND
chmod 700 "$dir/bin/backend/capture"

cat >"$dir/bin/filter/failing-filter" <<'FILTER'
#!/bin/sh
echo "ERROR: this filter always fails" >&2
exit 1
FILTER
chmod 755 "$dir/bin/filter/failing-filter"

cat >"$dir/failing.ppd" <<'PPD'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "FAILING.PPD"
*Manufacturer: "Test"
*Product: "(Failing)"
*ModelName: "Failing filter"
*ShortNickName: "Failing filter"
*NickName: "Failing filter"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*cupsFilter: "text/plain 0 failing-filter"
*OpenUI *PageSize/Page Size: PickOne
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
PPD

# As root the service runs its filters and backends as root, as the system's does; otherwise
# everything runs as the user who started it, in its own group.
run_as="SystemGroup root"
if [[ $(id -u) -ne 0 ]]; then
  run_as="User $(id -un)
Group $(id -gn)
SystemGroup $(id -gn)"
fi
cat >"$dir/cups-files.conf" <<CONF
ServerRoot $dir
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/state
ServerBin $dir/bin
DataDir /usr/share/cups
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
$run_as
FileDevice No
Printcap $dir/printcap
CONF
cat >"$dir/cupsd.conf" <<CONF
Listen $dir/cups.sock
LogLevel info
WebInterface No
Browsing No
DefaultAuthType None
ErrorPolicy abort-job
$([[ $history == no-history ]] && echo "PreserveJobHistory No")
<Location />
Order allow,deny
Allow all
</Location>
<Policy default>
<Limit All>
Order deny,allow
</Limit>
</Policy>
CONF

pdf_queue=no
if [[ $(id -u) -eq 0 ]] && unshare --mount --propagation private true 2>/dev/null; then
  pdf_queue=yes
  touch "$dir/pdf-queue"
  # exec keeps the process id: the one of unshare is that of cupsd.
  unshare --mount --propagation private sh -c \
    'mount --bind "$1/etc-cups" /etc/cups && exec cupsd -f -c "$1/cupsd.conf" -s "$1/cups-files.conf"' \
    sh "$dir" </dev/null >"$dir/log/cupsd.out" 2>&1 &
else
  cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" </dev/null >"$dir/log/cupsd.out" 2>&1 &
fi
echo $! >"$dir/cupsd.pid"
export CUPS_SERVER=$dir/cups.sock
for _ in $(seq 100); do
  LC_ALL=C lpstat -r 2>/dev/null | grep -q "scheduler is running" && break
  sleep 0.05
done
{
  lpadmin -p capture -E -v "capture:$dir/captured" -m raw
  lpadmin -p rejecting -E -v "capture:$dir/captured" -m raw
  cupsreject rejecting
  lpadmin -p failing -E -v "capture:$dir/captured" -P "$dir/failing.ppd"
  # pdftocairo keeps the text of the PDF readable by pdftotext. The device URI names the
  # configuration: cups-pdf-kunnat.conf.
  if [[ $pdf_queue == yes ]]; then
    lpadmin -p pdf -E -v cups-pdf:/kunnat -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd -o PageSize=A4 \
      -o pdftops-renderer-default=pdftocairo
  fi
} >"$dir/log/lpadmin.out" 2>&1
cat "$dir/cupsd.pid"
