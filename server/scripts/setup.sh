#!/usr/bin/env bash
# What the demo backend's tests need beyond the Debian packages: the official Pusher JavaScript
# client, installed from the lock file into a git-ignored node_modules folder. Idempotent.
set -euo pipefail
cd "$(dirname "$0")/../tests/pusher_js"
if [ ! -f node_modules/pusher-js/package.json ]; then
  echo "setup: installing pusher-js for the server tests"
  npm ci --no-audit --no-fund --silent
fi
