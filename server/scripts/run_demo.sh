#!/usr/bin/env bash
# Starts the demo backend with its kitchen-printer emulators on 127.0.0.1 (built in the given folder,
# default the run build) and keeps it in the foreground. Extra arguments go to the server.
# Usage: server/scripts/run_demo.sh [build-dir] [server options...]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-$(scripts/build.sh --dir test)}
[ $# -gt 0 ] && shift
# shellcheck source=/dev/null
. "$build/paths.sh"
exec "$vantro_demo_server" --data-dir "${VANTRO_DEMO_DATA:-.deps/demo-server}" --printers \
  --call-center-interval-ms "${VANTRO_CALL_CENTER_INTERVAL_MS:-60000}" "$@"
