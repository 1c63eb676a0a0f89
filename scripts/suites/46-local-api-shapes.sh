#!/usr/bin/env bash
# The shop calls answered online by the running cloud stand-in, checked against the shapes the
# device's own answers have, and compared with the answers of a device that pulled the same
# records. The stand-in runs on a free port of 127.0.0.2 with test controls, from a data folder
# of its own; Node trusts exactly its certificate.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD_DIR="${KX_BUILD_DIR:-$ROOT/build}"
source "$ROOT/scripts/suites/lib/standin.sh"

start_standin shapes

cd "$ROOT/web"
KX_SYNC_CLOUD_ORIGIN="$STANDIN_ORIGIN" NODE_EXTRA_CA_CERTS="$STANDIN_CERT" \
  npx vitest run --config local-first/api/shapes/standin/vitest.config.ts
