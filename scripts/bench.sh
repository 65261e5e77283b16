#!/usr/bin/env bash
# Builds the benchmarks and runs them. Usage: scripts/bench.sh [benchmark names...] (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
all=(domain_bench database_bench catalog_bench printing_bench menu_panel_bench call_center_bench reports_bench)
names=("${@:-${all[@]}}")
# The reports benchmark runs against the demo backend, so the server is built too.
BUILD_TARGETS="${names[*]}" scripts/build.sh build/bench -DVANTRO_BUILD_BENCH=ON -DVANTRO_BUILD_SERVER=ON
for name in "${names[@]}"; do
  echo "== $name"
  QT_QPA_PLATFORM=offscreen "build/bench/bench/$name"
done
