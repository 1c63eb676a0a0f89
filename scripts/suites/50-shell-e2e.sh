#!/usr/bin/env bash
# The real shell in a real window: Xvfb, WebKitWebDriver and the built program.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD_DIR="${KX_BUILD_DIR:-$ROOT/build}"
export KX_BUILD_DIR="$BUILD_DIR"
# Under Xvfb WebKit paints through Mesa's software GL, whose driver faults now and then in WebKit's
# painting threads and takes the page down; the window is painted on the CPU instead.
export WEBKIT_SKIA_ENABLE_CPU_RENDERING=1

cc -O2 -o "$BUILD_DIR/x11-close" "$ROOT/tests/shell-e2e/x11-close.c" -lX11
cc -O2 -o "$BUILD_DIR/silent-printer" "$ROOT/tests/shell-e2e/silent-printer.c"
cd "$ROOT/tests/shell-e2e"
# One shell at a time: each test starts its own window, driver and folders, and the stand-in
# takes a fixed address, so real-window runs on this machine take turns through one lock.
flock /tmp/kx-real-window.lock xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" \
  node --test --test-concurrency=1 --test-timeout=600000 ./*.test.mjs
