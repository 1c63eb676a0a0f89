#!/usr/bin/env bash
# Printer settings and bill previews in the real shell under Xvfb, against a private print
# scheduler with two raw queues (one the default) that point at a loopback port nobody serves:
# nothing is printed, the queues are there to be listed and chosen.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD_DIR="${KX_BUILD_DIR:-$ROOT/build}"
export KX_BUILD_DIR="$BUILD_DIR"

source "$ROOT/scripts/suites/lib/private-cups.sh"
start_private_cups
lpadmin -p Counter-80 -E -v socket://127.0.0.1:9 -m raw
lpadmin -p Label-TSPL -E -v socket://127.0.0.1:9 -m raw
lpadmin -d Counter-80

cc -O2 -o "$BUILD_DIR/x11-close" "$ROOT/tests/shell-e2e/x11-close.c" -lX11
cd "$ROOT/tests/shell-e2e"
xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" \
  node --test --test-concurrency=1 --test-timeout=300000 ${KX_TEST_NAME:+--test-name-pattern="$KX_TEST_NAME"} ./printing.shell.mjs
