#!/usr/bin/env bash
# The whole test suite: set-up, a warnings-as-errors build with every test, then the non-UI tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/cups_queue.sh

echo "== generated message files match the catalogue"
python3 scripts/gen_messages.py --check
echo "== every include points down the layers, every file is built"
python3 scripts/check_layers.py

jobs=$(nproc)

echo "== build (warnings as errors)"
# Benchmarks are built by scripts/bench.sh, not here: no test runs them. Line tables (-g1) are all a
# failing test's stack trace needs, and compile a third faster than full debug information.
scripts/build.sh build/test -DVANTRO_WERROR=ON -DVANTRO_BUILD_BENCH=OFF "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
echo "== tests"
ctest --test-dir build/test --output-on-failure -j "$jobs"

echo "== sanitizer build (ASan + UBSan)"
# -O1 keeps the sanitizer runs quick; line tables are enough for their stack traces.
BUILD_TYPE=Debug scripts/build.sh build/asan -DVANTRO_WERROR=ON -DVANTRO_SANITIZE=ON "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" \
  -DVANTRO_BUILD_BENCH=OFF -DVANTRO_BUILD_SERVER=OFF -DVANTRO_BUILD_UI=OFF
echo "== sanitizer tests (non-UI)"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs" -LE ui
