#!/usr/bin/env bash
# The sync engine of the pages against the running cloud stand-in: push outcomes over real
# HTTPS, exactly-once delivery under dropped and delayed answers, and (KX_FULL=1) the full-size
# chaos run and the sync benchmark. The stand-in runs on a free port of 127.0.0.2 with test
# controls, from a data folder of its own; Node trusts exactly its certificate.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD_DIR="${KX_BUILD_DIR:-$ROOT/build}"
source "$ROOT/scripts/suites/lib/standin.sh"

start_standin sync

cd "$ROOT/web"
KX_SYNC_CLOUD_ORIGIN="$STANDIN_ORIGIN" NODE_EXTRA_CA_CERTS="$STANDIN_CERT" \
  npx vitest run --config local-first/sync/standin/vitest.config.ts
