#!/usr/bin/env bash
# The whole test suite: set-up, the README's run command up to the client's first screen (it builds the
# client and the demo backend in the test build), then the rest of that one build, everything under
# AddressSanitizer and UndefinedBehaviorSanitizer with warnings as errors, in which every test runs once.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS
stage() { echo "== $1 ($((SECONDS - start)) s)"; }

scripts/setup.sh
scripts/cups_queue.sh

stage "generated message files match the catalogue"
python3 scripts/gen_messages.py --check
stage "every include points down the layers, every file is built"
python3 scripts/check_layers.py

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
stage "the README's run command: build, the client's sign-in screen, then client and backend stop"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
VANTRO_DEMO_PORT=$port xvfb-run -a -s "-screen 0 1366x768x24" scripts/run.sh --smoke
if curl -fsS -o /dev/null "http://127.0.0.1:$port/api/v1/system/configuration" 2>/dev/null; then
  echo "test: the demo backend started by scripts/run.sh still answers on port $port" >&2
  exit 1
fi

stage "the rest of the build: every test"
scripts/build.sh test
build=$(scripts/build.sh --dir test)
stage "tests"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
stage "done"
