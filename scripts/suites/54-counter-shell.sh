#!/usr/bin/env bash
# The counter in the real shell under Xvfb: scans typed as a wedge scanner types them, F9, and the
# receipt at the printer — a raw queue of a private print scheduler whose device is a loopback
# port the test listens on — online and with the cloud stand-in stopped; an exchange bill killed at
# its banner and a goodwill exchange offline; a purchase voucher posted offline; the books opened offline after a bill saved there; bills offline with the shell killed at random
# moments; then the counter benchmark, bounded (KX_FULL=1: the soak and the benchmark at full size).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD_DIR="${KX_BUILD_DIR:-$ROOT/build}"
export KX_BUILD_DIR="$BUILD_DIR"
# Under Xvfb WebKit paints through Mesa's software GL, whose driver faults now and then in WebKit's
# painting threads and takes the page down; the window is painted on the CPU instead.
export WEBKIT_SKIA_ENABLE_CPU_RENDERING=1

source "$ROOT/scripts/suites/lib/private-cups.sh"
start_private_cups
KX_RECEIPT_PORT="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
export KX_RECEIPT_PORT
lpadmin -p Counter-80 -E -v "socket://127.0.0.1:$KX_RECEIPT_PORT" -m raw
lpadmin -d Counter-80

cc -O2 -o "$BUILD_DIR/x11-close" "$ROOT/tests/shell-e2e/x11-close.c" -lX11
cd "$ROOT/tests/shell-e2e"
flock /tmp/kx-real-window.lock xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" \
  node --test --test-concurrency=1 --test-timeout=2400000 ${KX_TEST_NAME:+--test-name-pattern="$KX_TEST_NAME"} ./counter-receipt.shell.mjs ./counter-tender.shell.mjs ./save-once.shell.mjs ./counter-exchange.shell.mjs ./bill-reprint.shell.mjs ./purchase-offline.shell.mjs ./books-offline.shell.mjs ./counter-soak.shell.mjs
if [[ -z "${KX_TEST_NAME:-}" ]]; then
  echo "== counter benchmark"
  flock /tmp/kx-real-window.lock xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" node ./counter.bench.mjs
fi
