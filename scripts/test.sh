#!/usr/bin/env bash
# The whole test suite: set-up, a warnings-as-errors build with every test, then the non-UI tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/cups_queue.sh

echo "== generated message files match the catalogue"
python3 scripts/gen_messages.py --check

jobs=$(nproc)

echo "== build (warnings as errors)"
scripts/build.sh build/test -DVANTRO_WERROR=ON
echo "== tests"
ctest --test-dir build/test --output-on-failure -j "$jobs"

echo "== sanitizer build (ASan + UBSan)"
BUILD_TYPE=Debug scripts/build.sh build/asan -DVANTRO_WERROR=ON -DVANTRO_SANITIZE=ON \
  -DVANTRO_BUILD_BENCH=OFF -DVANTRO_BUILD_SERVER=OFF -DVANTRO_BUILD_UI=OFF
echo "== sanitizer tests (non-UI)"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs" -LE ui
