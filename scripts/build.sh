#!/usr/bin/env bash
# Configures and builds one of the project's build folders, always with the same options.
# Usage: scripts/build.sh <test|release|bench> [targets...]   (no targets: everything the folder has)
#
#   test     build/test: everything with its tests, under AddressSanitizer and UndefinedBehaviorSanitizer.
#            The run and screenshot commands build their programs here too, so whichever of the README's
#            commands runs second finds the product built.
#   release  build/release: the client, the demo backend and the printer emulator, optimised, warnings as
#            errors (for packaging and for trying the client without sanitizers)
#   bench    build/bench: the release options plus the benchmarks and the test helpers they use (figures
#            from a sanitizer build would measure the sanitizers)
#
# After a build, <folder>/paths.sh names the built programs (see CMakeLists.txt); scripts source it
# instead of spelling out where the build puts them.
set -euo pipefail
cd "$(dirname "$0")/.."
# --dir <name> prints the folder of that build and builds nothing.
print_dir=0
if [ "${1:-}" = "--dir" ]; then print_dir=1; shift; fi
profile=${1:?usage: scripts/build.sh [--dir] <test|release|bench> [targets...]}
shift

# Line tables (-g1) are all a stack trace needs, and compile a third faster than full debug information.
optimised=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" -DVANTRO_WERROR=ON)
case $profile in
  release) dir=build/release
       options=("${optimised[@]}" -DVANTRO_BUILD_TESTS=OFF -DVANTRO_BUILD_BENCH=OFF) ;;
  test) dir=build/test
        # -Og: instrumented code that runs quickly enough, compiled about a third faster than at -O1
        # (measured on one of the product's batches: 15 s against 22 s), with GCC's flow analysis on.
        options=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-Og -g1" -DVANTRO_WERROR=ON -DVANTRO_SANITIZE=ON
                 -DVANTRO_BUILD_TESTS=ON -DVANTRO_BUILD_BENCH=OFF) ;;
  bench) dir=build/bench
         options=("${optimised[@]}" -DVANTRO_BUILD_TESTS=ON -DVANTRO_BUILD_BENCH=ON) ;;
  *) echo "build: unknown build '$profile' (test, release or bench)" >&2; exit 2 ;;
esac
if ((print_dir)); then echo "$dir"; exit 0; fi

# Build folders and clones share one compiler cache (paths are made relative to the checkout).
export CCACHE_NOHASHDIR=1
export CCACHE_BASEDIR="$PWD"
# The sources are compiled with precompiled headers (-include cmake_pch.hxx); without these the cache
# refuses every such call.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
cmake -S . -B "$dir" -G Ninja "${options[@]}" ${VANTRO_CMAKE_OPTIONS:-} >/dev/null
cmake --build "$dir" -j "$(nproc)" ${1:+--target "$@"}
