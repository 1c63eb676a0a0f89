#!/usr/bin/env bash
# The built pages in Debian's Chromium (driven by playwright-core) against the cloud stand-in,
# which serves them at its own origin. The harness starts and stops the stand-in and the browser.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
export KX_BUILD_DIR="${KX_BUILD_DIR:-$ROOT/build}"
export NEXT_TELEMETRY_DISABLED=1

if [[ ! -x "$KX_BUILD_DIR/cloud-dev/cloud-dev" ]]; then
  echo "cloud-dev is not built in $KX_BUILD_DIR" >&2
  exit 1
fi
if [[ ! -f "$ROOT/web/out/index.html" ]]; then
  echo "the web application is not built (web/out)" >&2
  exit 1
fi
# Bills printed in the browser suite reach the shell's printer list through a private scheduler.
source "$ROOT/scripts/suites/lib/private-cups.sh"
export npm_config_cache="${npm_config_cache:-$HOME/.npm}"
start_private_cups
cd "$ROOT/web"
npx vitest run --config e2e/vitest.config.ts
