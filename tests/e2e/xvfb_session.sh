#!/usr/bin/env bash
# Runs a command on a virtual X server of its own. The server chooses a free display number itself
# (-displayfd), so window tests started at the same moment never race for one (xvfb-run -a can: both
# pick the same number and one of them finds no server).
# Usage: xvfb_session.sh "<Xvfb options, e.g. -screen 0 1600x900x24 -fbdir DIR>" command [args...]
set -euo pipefail
read -r -a server_options <<<"$1"
shift
work=$(mktemp -d)
Xvfb -displayfd 3 -nolisten tcp "${server_options[@]}" 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
stop() {
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap stop EXIT
# The number is written once the server accepts connections.
for _ in $(seq 1 200); do
  [ -s "$work/display" ] && break
  if ! kill -0 "$server" 2>/dev/null; then
    echo "xvfb_session: the X server did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
  fi
  sleep 0.05
done
display=$(tr -d ' \n' <"$work/display")
if [ -z "$display" ]; then
  echo "xvfb_session: the X server gave no display number" >&2
  exit 1
fi
# The command starts only once a client can connect.
for _ in $(seq 1 200); do
  DISPLAY=":$display" xdotool getdisplaygeometry >/dev/null 2>&1 && break
  if ! kill -0 "$server" 2>/dev/null; then
    echo "xvfb_session: the X server on :$display stopped:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
  fi
  sleep 0.05
done
status=0
DISPLAY=":$display" "$@" || status=$?
exit "$status"
