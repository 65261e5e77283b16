#!/usr/bin/env bash
# Builds the benchmarks and runs them. Usage: scripts/bench.sh [benchmark names...] (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
all=(domain_bench database_bench catalog_bench printing_bench menu_panel_bench call_center_bench reports_bench)
names=("${@:-${all[@]}}")
# The reports benchmark runs against the demo backend, so the server is built too.
scripts/build.sh bench "${names[@]}"
# shellcheck source=/dev/null
. "$(scripts/build.sh --dir bench)/paths.sh"
for name in "${names[@]}"; do
  echo "== $name"
  QT_QPA_PLATFORM=offscreen "$vantro_bench_dir/$name"
done
