#!/usr/bin/env bash
# The shell's desktop notifications against a stand-in notification service. Each test starts
# a private session bus of its own (GLib's test bus); nothing of the machine's is used.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD_DIR="${KX_BUILD_DIR:-$ROOT/build}"

if [[ ! -x "$BUILD_DIR/shell/notification_tests" ]]; then
  echo "notification_tests is not built in $BUILD_DIR" >&2
  exit 1
fi
ctest --test-dir "$BUILD_DIR" --output-on-failure -L needs-service -R '^notifications/'
