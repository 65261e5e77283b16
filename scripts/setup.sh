#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12, when missing. Idempotent.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  cmake g++ ninja-build ccache lld pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-websockets-dev qt6-svg-dev qt6-httpserver-dev
  qt6-l10n-tools qt6-translations-l10n libgl-dev
  qcoro-qt6-dev nlohmann-json3-dev libsqlitecpp-dev libsqlite3-dev sqlite3 libqrcodegencpp-dev
  libsimdjson-dev libsodium-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-noto-core fonts-noto-color-emoji fonts-material-design-icons-iconfont
  xvfb xauth xdotool zbar-tools poppler-utils cups printer-driver-cups-pdf
  ca-certificates curl python3
)

missing=()
for pkg in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
# npm may come from Debian or from a Node.js installed another way; either serves.
if ! command -v npm >/dev/null 2>&1; then
  echo "setup: installing npm"
  [ "$(id -u)" -eq 0 ] && SUDO="" || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends nodejs npm >/dev/null
fi

# Readex Pro from the npm registry, unpacked into a git-ignored folder and embedded at build time.
FONT_DIR=.deps/fonts
if ! ls "$FONT_DIR"/*.ttf >/dev/null 2>&1; then
  echo "setup: fetching the Readex Pro fonts"
  tmp=$(mktemp -d)
  (cd "$tmp" && npm pack --silent @expo-google-fonts/readex-pro@0.4.1 >/dev/null && tar xzf ./*.tgz)
  mkdir -p "$FONT_DIR"
  find "$tmp/package" -name '*.ttf' -exec cp {} "$FONT_DIR"/ \;
  rm -rf "$tmp"
  ls "$FONT_DIR"/*.ttf >/dev/null
fi

# The demo backend's own needs (test peers from npm, ...).
if [ -x server/scripts/setup.sh ]; then
  server/scripts/setup.sh
fi
