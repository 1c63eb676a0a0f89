#!/usr/bin/env bash
# The shop calls answered online by the running cloud stand-in, checked against the shapes the
# device's own answers have, and compared with the answers of a device that pulled the same
# records. The stand-in runs on a free port of 127.0.0.2 with test controls, from a data folder
# of its own; Node trusts exactly its certificate.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD_DIR="${KX_BUILD_DIR:-$ROOT/build}"
CLOUD="$BUILD_DIR/cloud-dev/cloud-dev"

if [[ ! -x "$CLOUD" ]]; then
  echo "cloud-dev is not built in $BUILD_DIR" >&2
  exit 1
fi

WORK="$(mktemp -d /tmp/kx-shapes-suite.XXXXXX)"
CLOUD_PID=""
cleanup() {
  if [[ -n "$CLOUD_PID" ]] && kill -0 "$CLOUD_PID" 2>/dev/null; then
    kill "$CLOUD_PID"
    wait "$CLOUD_PID" 2>/dev/null || true
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT

"$CLOUD" --listen 127.0.0.2:0 --data "$WORK/data" --test-controls >"$WORK/cloud.out" 2>"$WORK/cloud.err" &
CLOUD_PID=$!
ORIGIN=""
for _ in $(seq 1 300); do
  ORIGIN="$(sed -n 's/^listening on \([^ ]*\).*/\1/p' "$WORK/cloud.out")"
  [[ -n "$ORIGIN" ]] && break
  if ! kill -0 "$CLOUD_PID" 2>/dev/null; then
    cat "$WORK/cloud.err" >&2
    exit 1
  fi
  sleep 0.1
done
if [[ -z "$ORIGIN" ]]; then
  echo "cloud-dev did not start" >&2
  exit 1
fi

cd "$ROOT/web"
KX_SYNC_CLOUD_ORIGIN="$ORIGIN" NODE_EXTRA_CA_CERTS="$WORK/data/tls/cert.pem" \
  npx vitest run --config local-first/api/shapes/standin/vitest.config.ts
