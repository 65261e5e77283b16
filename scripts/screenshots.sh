#!/usr/bin/env bash
# Screenshot gallery: the client against the demo backend on a virtual X server, every screen and
# dialog at 1366x768 and 1920x1080, in English and Arabic, as PNG files in one folder.
# Usage: scripts/screenshots.sh [folder]   (default: build/screenshots/<date>-<time>)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
# The test command's build: after scripts/test.sh there is nothing left to build here.
scripts/build.sh test vantro vantro_demo_server vantro_screenshot_gallery
# shellcheck source=/dev/null
. "$(scripts/build.sh --dir test)/paths.sh"

out=${1:-build/screenshots/$(date +%Y%m%d-%H%M%S)}
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out"/[0-9]*x[0-9]*-*-[0-9][0-9]-*.png
gallery=$vantro_screenshot_gallery
failed=()
start=$SECONDS
for size in 1366x768 1920x1080; do
  for language in en ar; do
    echo "== $size $language"
    # Each run has an X screen of exactly that size; its framebuffer file is what gets captured.
    fbdir=$(mktemp -d)
    if ! VANTRO_E2E_FBDIR="$fbdir" xvfb-run -a -s "-screen 0 ${size}x24 -fbdir $fbdir" \
        "$gallery" --out "$out" --size "$size" --language "$language" >/dev/null; then
      failed+=("$size-$language")
    fi
    rm -rf "$fbdir"
  done
done
count=$(find "$out" -maxdepth 1 -name '*.png' | wc -l)
echo "screenshots: $count PNG files in $out ($((SECONDS - start)) s)"
if ((${#failed[@]})); then
  echo "screenshots: screens not reached in ${failed[*]} (named above)" >&2
  exit 1
fi
