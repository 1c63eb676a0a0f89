#!/usr/bin/env bash
# The counter benchmark (tests/shell-e2e/counter.bench.mjs) in the real shell under Xvfb, with a
# private print scheduler whose raw queue prints to a listener of the benchmark. KX_FULL=1: full size.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../../.." && pwd)"
export KX_BUILD_DIR="${KX_BUILD_DIR:-$ROOT/build}"
source "$ROOT/scripts/suites/lib/private-cups.sh"
start_private_cups
KX_RECEIPT_PORT="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
export KX_RECEIPT_PORT
lpadmin -p Counter-80 -E -v "socket://127.0.0.1:$KX_RECEIPT_PORT" -m raw
lpadmin -d Counter-80
cd "$ROOT/tests/shell-e2e"
xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" node ./counter.bench.mjs
