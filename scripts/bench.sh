#!/usr/bin/env bash
# Builds the benchmarks and runs them. Usage: scripts/bench.sh [benchmark names...] (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
all=(domain_bench database_bench catalog_bench printing_bench menu_panel_bench)
names=("${@:-${all[@]}}")
BUILD_TARGETS="${names[*]}" scripts/build.sh build/bench -DVANTRO_BUILD_BENCH=ON -DVANTRO_BUILD_SERVER=OFF
for name in "${names[@]}"; do
  echo "== $name"
  QT_QPA_PLATFORM=offscreen "build/bench/bench/$name"
done
