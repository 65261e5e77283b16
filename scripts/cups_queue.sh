#!/usr/bin/env bash
# A local CUPS queue that turns every job into a PDF file, so the receipt printing can be tried and tested
# against a real print service. The client prints to it by name (setting receipt_printer); the machine's
# default printer is left as it is. Idempotent; prints the queue's name and where the PDFs land.
# Needs root (or sudo) for cupsd and lpadmin; the packages come from scripts/setup.sh.
set -euo pipefail

QUEUE=${VANTRO_CUPS_QUEUE:-VantroReceipts}
INSTANCE=vantro
OUT_DIR=${VANTRO_CUPS_PDF_DIR:-/var/spool/cups-pdf/vantro}
PPD=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

for tool in cupsd lpadmin lpstat; do
  command -v "$tool" >/dev/null 2>&1 || { echo "cups_queue: $tool is missing (run scripts/setup.sh)" >&2; exit 1; }
done
[ -f "$PPD" ] || { echo "cups_queue: $PPD is missing (printer-driver-cups-pdf)" >&2; exit 1; }

scheduler_running() { lpstat -r 2>/dev/null | grep -q 'scheduler is running'; }

if ! scheduler_running; then
  $SUDO mkdir -p /run/cups
  # Started as a plain daemon (not on demand), so it does not exit when idle.
  $SUDO cupsd
  for _ in $(seq 1 50); do
    scheduler_running && break
    sleep 0.2
  done
  scheduler_running || { echo "cups_queue: cupsd did not start" >&2; exit 1; }
fi

# The backend reads cups-pdf-<instance>.conf for a device URI cups-pdf:/<instance>: one fixed folder for
# every user, and file names taken from the job title only.
conf=/etc/cups/cups-pdf-$INSTANCE.conf
wanted=$(printf 'Out %s\nAnonDirName %s\nLabel 0\nTitlePref 0\n' "$OUT_DIR" "$OUT_DIR")
if [ "$($SUDO cat "$conf" 2>/dev/null || true)" != "$wanted" ]; then
  printf '%s\n' "$wanted" | $SUDO tee "$conf" >/dev/null
fi
$SUDO mkdir -p "$OUT_DIR"
$SUDO chmod 1777 "$OUT_DIR"

if ! lpstat -v "$QUEUE" 2>/dev/null | grep -q "cups-pdf:/$INSTANCE"; then
  $SUDO lpadmin -p "$QUEUE" -E -v "cups-pdf:/$INSTANCE" -P "$PPD" -D "Receipt PDF printer"
fi
$SUDO cupsenable "$QUEUE" 2>/dev/null || true
$SUDO cupsaccept "$QUEUE" 2>/dev/null || true

echo "cups_queue: queue $QUEUE (VANTRO_RECEIPT_PRINTER=$QUEUE prints to it), PDFs land in $OUT_DIR"
