#!/usr/bin/env bash
# Builds every benchmark, runs them one after the other in this one run and prints one table: each
# figure next to its goal, and whether it is met. Ratios are measured side by side inside a benchmark
# (ours and the floor in the same process), so a busy machine moves both.
#
#   bench/run_all.sh            the 20,000-product table
#   bench/run_all.sh --moonshot the same, then the 100,000-product figures
#
# Raw outputs stay in run_all/ of the bench build folder (build/bench) for a closer look.
set -euo pipefail
cd "$(dirname "$0")/.."
moonshot=0
[ "${1:-}" = "--moonshot" ] && moonshot=1

scripts/setup.sh
targets=(catalog_bench domain_bench menu_panel_bench printing_bench call_center_bench reports_bench client_memory_bench
  vantro vantro_demo_server)
# The run command's compiler flags: the figures are those of the build a till runs, and the compiler
# cache the run and test commands filled serves the product libraries here.
scripts/build.sh bench "${targets[@]}"
bench_build=$(scripts/build.sh --dir bench)
# shellcheck source=/dev/null
. "$bench_build/paths.sh"

bin=$vantro_bench_dir
out=$bench_build/run_all
rm -rf "$out"
mkdir -p "$out"
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)" | tee "$out/load.txt"

gb() { # <file> <binary> <filter> [extra args...]: one Google Benchmark run as JSON
  local file=$1 binary=$2 filter=$3
  shift 3
  echo "== $binary $filter $*"
  "$bin/$binary" --benchmark_filter="$filter" --benchmark_format=json "$@" >"$out/$file.json"
}
plain() { # <file> <binary> [args...]: a benchmark with its own text report
  local file=$1 binary=$2
  shift 2
  echo "== $binary $*"
  "$bin/$binary" "$@" | tee "$out/$file.txt"
}

gb sync catalog_bench 'BM_CatalogSync/'
gb load catalog_bench 'BM_CatalogLoad/'
# Peak memory is the process's high-water mark, so each peak runs alone.
gb load_peak catalog_bench 'BM_CatalogLoadPeakMemory'
gb sync_peak catalog_bench 'BM_CatalogSyncPeakMemory'
gb index domain_bench 'BM_BuildSearchIndex|BM_FilteredProductsQuery'
gb ticket printing_bench 'BM_TicketToRaster/' --benchmark_repetitions=10
plain menu_panel menu_panel_bench
plain call_center call_center_bench
# The real client on a virtual screen of the common till size.
client() { # <file> [args...]: the real client on a virtual screen of the common till size
  local file=$1
  shift
  echo "== client_memory_bench $*"
  xvfb-run -a -s "-screen 0 1366x768x24" env -u QT_QPA_PLATFORM "$bin/client_memory_bench" "$@" | tee "$out/$file.txt"
}
client client

if [ "$moonshot" = 1 ]; then
  export VANTRO_BENCH_PRODUCTS=100000
  gb sync_100k catalog_bench 'BM_CatalogSync/'
  gb load_100k catalog_bench 'BM_CatalogLoad/'
  gb load_peak_100k catalog_bench 'BM_CatalogLoadPeakMemory'
  gb sync_peak_100k catalog_bench 'BM_CatalogSyncPeakMemory'
  gb index_100k domain_bench 'BM_BuildSearchIndex|BM_FilteredProductsQuery'
  plain menu_panel_100k menu_panel_bench
  client client_100k --products 100000
  unset VANTRO_BENCH_PRODUCTS
fi
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$out/load.txt"

python3 bench/run_all_table.py "$out"
