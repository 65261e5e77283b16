#!/usr/bin/env bash
# Builds and starts the product against the demo backend on this machine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build/run -DVANTRO_BUILD_BENCH=OFF

if [ ! -x build/run/server/vantro_demo_server ]; then
  echo "run: the demo backend is not built yet; starting the client on its own."
fi
exec build/run/src/vantro "$@"
