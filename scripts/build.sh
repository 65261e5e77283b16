#!/usr/bin/env bash
# Configures and builds one build folder. Usage: [BUILD_TARGETS="a b"] scripts/build.sh <dir> [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
shift
# Build folders and clones share one compiler cache (paths are made relative to the checkout).
export CCACHE_NOHASHDIR=1
export CCACHE_BASEDIR="$PWD"
# The sources are compiled with precompiled headers (-include cmake_pch.hxx); without these the cache
# refuses every such call.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "$@" >/dev/null
# BUILD_TARGETS limits the build to the named targets.
# shellcheck disable=SC2086
cmake --build "$dir" -j "$(nproc)" ${BUILD_TARGETS:+--target $BUILD_TARGETS}
