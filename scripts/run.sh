#!/usr/bin/env bash
# Builds and starts the product against the demo backend on this machine (127.0.0.1 only).
set -euo pipefail
cd "$(dirname "$0")/.."

# The client opens a window: say so before building when there is nowhere to open it.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run: no display to open the client's window on (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  echo "run: start it from a desktop session, or under a virtual X server:" >&2
  echo "       xvfb-run -a -s \"-screen 0 1920x1080x24\" scripts/run.sh" >&2
  exit 1
fi

scripts/setup.sh
BUILD_TARGETS="vantro vantro_demo_server vantro_printer_sim" scripts/build.sh build/run -DVANTRO_BUILD_BENCH=OFF

port=${VANTRO_DEMO_PORT:-8080}
server/scripts/run_demo.sh build/run --port "$port" &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true' EXIT INT TERM

for _ in $(seq 1 100); do
  curl -fsS -o /dev/null "http://127.0.0.1:$port/api/v1/system/configuration" 2>/dev/null && break
  kill -0 "$server_pid" 2>/dev/null || { echo "run: the demo backend did not start" >&2; exit 1; }
  sleep 0.2
done

export VANTRO_API_BASE_URL="http://127.0.0.1:$port/api/v1"
export VANTRO_PROBE_URL_1="http://127.0.0.1:$port/"
export VANTRO_PROBE_URL_2="http://127.0.0.1:$port/"
export VANTRO_PROBE_URL_3="http://127.0.0.1:$port/"
# The hardware identifiers are usually readable only by root (or absent in a VM): the demo terminal
# gets a stable identity of its own, so it stays registered between runs.
if [ -z "${VANTRO_DEVICE_FINGERPRINT:-}" ]; then
  VANTRO_DEVICE_FINGERPRINT="demo-terminal-$(cat /etc/machine-id 2>/dev/null || hostname)"
  export VANTRO_DEVICE_FINGERPRINT
fi
# Receipts of the demo go to the PDF queue of scripts/cups_queue.sh when it exists (by name: the
# machine's default printer stays as it is); otherwise to the default printer.
queue=${VANTRO_CUPS_QUEUE:-VantroReceipts}
if [ -z "${VANTRO_RECEIPT_PRINTER:-}" ] && lpstat -v "$queue" >/dev/null 2>&1; then
  export VANTRO_RECEIPT_PRINTER="$queue"
fi
client_status=0
build/run/src/vantro "$@" || client_status=$?
[ "$client_status" -eq 0 ] || echo "run: the client stopped with status $client_status." >&2

echo "run: the demo backend keeps running on http://127.0.0.1:$port until Ctrl+C."
wait "$server_pid"
