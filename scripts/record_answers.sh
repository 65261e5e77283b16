#!/usr/bin/env bash
# Records real answers of the demo backend into tests/data/api/answers/, the seeds of the answer
# mutation test. Usage: scripts/record_answers.sh [build-dir]   (default: the run build)
# Needs vantro_demo_server built in that folder. Everything stays on 127.0.0.1: two throw-away
# backends on free ports, each with its own data folder, stopped at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-$(scripts/build.sh --dir test)}
# shellcheck source=/dev/null
[[ -f "$build/paths.sh" ]] && . "$build/paths.sh"
server=${vantro_demo_server:-$build/server/vantro_demo_server}
out=tests/data/api/answers
[[ -x "$server" ]] || { echo "no $server: build the target vantro_demo_server first" >&2; exit 1; }
mkdir -p "$out"
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

base=""
# start_backend NAME [server options...]: starts one backend on a free port and sets $base.
start_backend() {
  local name=$1
  shift
  "$server" --port 0 --data-dir "$work/$name" --admin-key recorder-admin-key --quiet "$@" >"$work/$name.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    base=$(grep -o 'http://127\.0\.0\.1:[0-9]*/api/v1' "$work/$name.log" | head -n1 || true)
    [[ -n "$base" ]] && return 0
    sleep 0.1
  done
  echo "the demo backend did not start:" >&2
  cat "$work/$name.log" >&2
  exit 1
}

# The headers the client sends (an old App-Version, so that an announcing backend announces).
token=""
call() { # call METHOD PATH [BODY]
  local headers=(-H 'Accept: application/json' -H 'Content-Type: application/json' -H 'App-Version: 1.0.0'
                 -H 'Platform: Windows' -H 'Accept-Language: en' -H 'Fingerprint: answers-recorder-0001')
  [[ -n "$token" ]] && headers+=(-H "Authorization: Bearer $token")
  if [[ $# -ge 3 ]]; then
    curl -sS --fail-with-body -X "$1" "${headers[@]}" --data-binary "$3" "$base$2"
  else
    curl -sS --fail-with-body -X "$1" "${headers[@]}" "$base$2"
  fi
}
save() { # save FILE: stdin to the answers folder, as the backend wrote it
  cat >"$out/$1"
  echo "recorded $out/$1 ($(wc -c <"$out/$1") bytes)"
}
sign_in() { # sign_in USER FILE
  local answer
  answer=$(call POST /auth/login/desktop "{\"companyCode\":\"DEMO\",\"username\":\"$1\",\"password\":\"demo1234\"}")
  printf '%s' "$answer" | save "$2"
  token=$(printf '%s' "$answer" | jq -r '.data.accessToken')
}

# 1. A backend that announces nothing: the everyday answers.
start_backend plain
call GET /system/configuration | save system_configuration.json
# The terminal is unknown at first; once registered, the login answer names its branch.
sign_in manager login_unregistered.json
call POST /auth/devices/register '{"deviceName":"Answers recorder","branchId":1}' >/dev/null
sign_in manager login.json
call GET /permissions | save permissions.json
call POST /sync/catalog '{"lastSyncAt":null}' | save sync_catalog_full.json
# What changed since that sync: one product added, one changed, one deleted.
admin() { # admin PATH BODY
  curl -sS --fail-with-body -H 'Content-Type: application/json' -H 'X-Admin-Key: recorder-admin-key' \
    --data-binary "$2" "${base%/api/v1}/admin$1" >/dev/null
}
cursor=$(jq -r '.data.syncCompletedAt' "$out/sync_catalog_full.json")
admin /catalog/products '{"categoryId":11,"nameEn":"Cardamom latte","nameAr":"لاتيه بالهيل","price":2.5}'
admin /catalog/products/2 '{"price":3.1}'
admin /catalog/products/3/delete '{}'
call POST /sync/catalog "{\"lastSyncAt\":\"$cursor\"}" | save sync_catalog_changes.json
call GET /channels | save channels.json
call GET /payment-methods | save payment_methods.json
call GET /printers | save printers.json
# One order that the backend accepts and one it refuses (an unknown product).
order() { # order KEY PRODUCT_ID
  printf '{"idempotency_key":"%s","channel_id":1,"discount_note":null,"customer_name":null,' "$1"
  printf '"customer_phone":null,"notes":null,"placed_offline":false,"subtotal":5.5,"total":6.38,'
  printf '"pricing_mode":"exclusive","items":[{"product_id":%s,"product_variant_id":%s1,' "$2" "$2"
  printf '"product_name":"Line","quantity":2,"unit_price":2.75,"total_before_discount":5.5,'
  printf '"discount_amount":0.0,"total_after_discount":5.5,"tax_percentage":16.0,"tax_amount":0.88,'
  printf '"total_after_tax":6.38}],"payment":{"method":"Cash","payment_method_id":1,"amount":6.38},'
  printf '"placed_at":"2026-03-01T10:00:00.000Z"}'
}
call POST /orders/bulk "{\"orders\":[$(order answers-recorder-order-1 4),$(order answers-recorder-order-2 999999)]}" \
  | save orders_bulk.json

# 2. A backend that requires an update: every answer carries the announcement.
start_backend announcing --update required --update-version 9.0.0
call GET /system/configuration | save system_configuration_update.json
sign_in manager login_update.json
call GET /printers | save printers_update.json
