#!/usr/bin/env bash
# Offline bills in the real shell survive SIGKILL at random moments and reach the cloud stand-in
# exactly once. Xvfb, WebKitWebDriver, the built shell and the stand-in; KX_FULL=1 runs the full
# 300 bills and 20 kills, the normal run a smaller soak.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD_DIR="${KX_BUILD_DIR:-$ROOT/build}"
export KX_BUILD_DIR="$BUILD_DIR"
# Under Xvfb WebKit paints through Mesa's software GL, whose driver faults now and then in WebKit's
# painting threads and takes the page down; the window is painted on the CPU instead.
export WEBKIT_SKIA_ENABLE_CPU_RENDERING=1

for program in "$BUILD_DIR/shell/kalvendrix" "$BUILD_DIR/cloud-dev/cloud-dev"; do
  if [[ ! -x "$program" ]]; then
    echo "$program is not built" >&2
    exit 1
  fi
done

cd "$ROOT/tests/shell-e2e"
flock /tmp/kx-real-window.lock xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" \
  node --test --test-timeout=1500000 ./offline-soak.mjs
