#!/usr/bin/env bash
# Builds and starts the product against the demo backend on this machine (127.0.0.1 only).
# Usage: scripts/run.sh [--smoke] [client options...]
#   --smoke  start everything as usual, wait until the client shows its sign-in screen, then close the
#            client, stop the backend and exit 0 (the test command's check that this command works). It
#            uses a throw-away database and demo data folder unless VANTRO_DATABASE_DIR / VANTRO_DEMO_DATA
#            are set.
set -euo pipefail
cd "$(dirname "$0")/.."
smoke=0
if [ "${1:-}" = "--smoke" ]; then smoke=1; shift; fi

# The client opens a window: say so before building when there is nowhere to open it.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run: no display to open the client's window on (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  echo "run: start it from a desktop session, or under a virtual X server:" >&2
  echo "       xvfb-run -a -s \"-screen 0 1920x1080x24\" scripts/run.sh" >&2
  exit 1
fi

scripts/setup.sh
# The test command's build: after scripts/test.sh nothing is left to build, and the other way round
# only the tests are. VANTRO_BUILD=release runs the optimised client without sanitizers instead.
profile=${VANTRO_BUILD:-test}
scripts/build.sh "$profile" vantro vantro_demo_server vantro_printer_sim
build=$(scripts/build.sh --dir "$profile")
# shellcheck source=/dev/null
. "$build/paths.sh"

work=""
if ((smoke)); then
  work=$(mktemp -d)
  export VANTRO_DATABASE_DIR=${VANTRO_DATABASE_DIR:-$work/till}
  export VANTRO_DEMO_DATA=${VANTRO_DEMO_DATA:-$work/demo}
fi

port=${VANTRO_DEMO_PORT:-8080}
server/scripts/run_demo.sh "$build" --port "$port" &
server_pid=$!
stop_server() {
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
}
cleanup() {
  stop_server
  [ -z "$work" ] || rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

for _ in $(seq 1 150); do
  curl -fsS -o /dev/null "http://127.0.0.1:$port/api/v1/system/configuration" 2>/dev/null && break
  kill -0 "$server_pid" 2>/dev/null || { echo "run: the demo backend did not start" >&2; exit 1; }
  sleep 0.2
done

# The test build's client carries the sanitizers: a leak report when it closes is not for a user's eyes
# (the test command sets its own, stricter options).
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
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

if ((smoke)); then
  # The client's probe file says which screen is showing; the sign-in screen is the first one a
  # terminal without a session reaches.
  export VANTRO_UI_PROBE="$work/probe.json"
  "$vantro_client" "$@" >"$work/client.log" 2>&1 &
  client_pid=$!
  shown=0
  for _ in $(seq 1 600); do
    if grep -q '"route": *"/login"' "$VANTRO_UI_PROBE" 2>/dev/null; then shown=1; break; fi
    kill -0 "$client_pid" 2>/dev/null || break
    sleep 0.2
  done
  kill "$client_pid" 2>/dev/null || true
  wait "$client_pid" 2>/dev/null || true
  stop_server
  if kill -0 "$server_pid" 2>/dev/null; then
    echo "run: smoke check failed: the demo backend (pid $server_pid) is still running" >&2
    exit 1
  fi
  if ((!shown)); then
    echo "run: smoke check failed: the client never showed its sign-in screen. Its output:" >&2
    cat "$work/client.log" >&2
    [ ! -f "$VANTRO_UI_PROBE" ] || { echo "run: last screen seen:" >&2; head -c 2000 "$VANTRO_UI_PROBE" >&2; echo >&2; }
    exit 1
  fi
  echo "run: smoke check passed: the client showed its sign-in screen; client and demo backend stopped."
  exit 0
fi

client_status=0
"$vantro_client" "$@" || client_status=$?
[ "$client_status" -eq 0 ] || echo "run: the client stopped with status $client_status." >&2

echo "run: the demo backend keeps running on http://127.0.0.1:$port until Ctrl+C."
wait "$server_pid"
