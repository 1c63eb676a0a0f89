#!/usr/bin/env bash
# Printer settings and bill previews in the real shell under Xvfb, against a private print
# scheduler with raw queues (one the default): two point at a loopback port nobody serves and are
# there to be listed and chosen; "Labels", "Cards" and "Office-A4" hand their jobs to listeners of the test.
# The team page's badges and attendance scanning run here too, printing to "Labels", and the
# inventory tools: the spreadsheet template, price labels and the merge's question in the window.
# A contractor's client invoice prints to "Office-A4" from "Save & print".
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD_DIR="${KX_BUILD_DIR:-$ROOT/build}"
export KX_BUILD_DIR="$BUILD_DIR"
# Under Xvfb WebKit paints through Mesa's software GL, whose driver faults now and then in WebKit's
# painting threads and takes the page down; the window is painted on the CPU instead.
export WEBKIT_SKIA_ENABLE_CPU_RENDERING=1

source "$ROOT/scripts/suites/lib/private-cups.sh"
start_private_cups
lpadmin -p Counter-80 -E -v socket://127.0.0.1:9 -m raw
lpadmin -p Label-TSPL -E -v socket://127.0.0.1:9 -m raw
# The test label and badge arrive at listeners of the test on these ports.
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
KX_LABEL_PORT="$(free_port)"
KX_CARD_PORT="$(free_port)"
KX_A4_PORT="$(free_port)"
export KX_LABEL_PORT KX_CARD_PORT KX_A4_PORT
lpadmin -p Labels -E -v "socket://127.0.0.1:$KX_LABEL_PORT" -m raw
lpadmin -p Cards -E -v "socket://127.0.0.1:$KX_CARD_PORT" -m raw
# The A4 office printer: bills printed silently arrive there as the PDF the page built.
lpadmin -p Office-A4 -E -v "socket://127.0.0.1:$KX_A4_PORT" -m raw
lpadmin -d Counter-80

cc -O2 -o "$BUILD_DIR/x11-close" "$ROOT/tests/shell-e2e/x11-close.c" -lX11
cd "$ROOT/tests/shell-e2e"
flock /tmp/kx-real-window.lock xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" \
  node --test --test-concurrency=1 --test-timeout=300000 ${KX_TEST_NAME:+--test-name-pattern="$KX_TEST_NAME"} ./printing.shell.mjs ./staff.shell.mjs ./inventory-tools.shell.mjs ./project-invoice-print.shell.mjs
