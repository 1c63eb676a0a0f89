#!/usr/bin/env bash
# The update facility in the real shell: a copy of the shell updated from a loopback https
# update server and restarted into the new file; new windows handed to the desktop browser.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD_DIR="${KX_BUILD_DIR:-$ROOT/build}"
export KX_BUILD_DIR="$BUILD_DIR"
# Under Xvfb WebKit paints through Mesa's software GL, whose driver faults now and then in WebKit's
# painting threads and takes the page down; the window is painted on the CPU instead.
export WEBKIT_SKIA_ENABLE_CPU_RENDERING=1

cc -O2 -o "$BUILD_DIR/x11-close" "$ROOT/tests/shell-e2e/x11-close.c" -lX11
cd "$ROOT/shell/platform/updater/tests/e2e"
flock /tmp/kx-real-window.lock xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" \
  node --test --test-concurrency=1 --test-timeout=180000 ./*.test.mjs
