#!/usr/bin/env bash
# The product libraries built with clang and the warnings that the Windows compiler turns into errors
# or wrong code but GCC does not report: a class declared `struct` in one place and `class` in another
# (the Windows linker sees two names), and an include whose spelling differs from the file's (the
# Windows file system forgives it, a case-sensitive one does not). No tests: only that it compiles.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
if ! command -v clang++ >/dev/null 2>&1; then
  echo "portability: installing clang"
  [ "$(id -u)" -eq 0 ] && SUDO="" || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends clang >/dev/null
fi
export CCACHE_NOHASHDIR=1 CCACHE_BASEDIR="$PWD"
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
cmake -S . -B build/portability -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g0" "-DCMAKE_CXX_FLAGS=-Wmismatched-tags -Wnonportable-include-path" \
  -DVANTRO_WERROR=ON -DVANTRO_BUILD_TESTS=OFF -DVANTRO_BUILD_BENCH=OFF -DVANTRO_BUILD_SERVER=OFF >/dev/null
start=$SECONDS
cmake --build build/portability -j "$(nproc)" --target vantro_app
echo "portability: the product libraries compile with clang and the portability warnings as errors ($((SECONDS - start)) s)"
