#!/usr/bin/env bash
# The receipt printing benchmark (tests/shell-e2e/print.bench.mjs) in the real shell under Xvfb,
# with a private print scheduler so the shell's printing commands are there. KX_FULL=1: full size.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../../.." && pwd)"
export KX_BUILD_DIR="${KX_BUILD_DIR:-$ROOT/build}"
source "$ROOT/scripts/suites/lib/private-cups.sh"
start_private_cups
lpadmin -p Counter-80 -E -v socket://127.0.0.1:9 -m raw
cd "$ROOT/tests/shell-e2e"
xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" node ./print.bench.mjs
