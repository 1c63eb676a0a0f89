#!/usr/bin/env bash
# The printing commands against a real print scheduler: a private cupsd on a socket of its own
# (the machine's scheduler is never touched), whose raw queues the tests point at loopback
# listeners they own. Nothing leaves the machine.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD_DIR="${KX_BUILD_DIR:-$ROOT/build}"

source "$ROOT/scripts/suites/lib/private-cups.sh"
start_private_cups

# One test process at a time: they share the scheduler's queues and its default.
if ! ctest --test-dir "$BUILD_DIR" -L needs-service -R "^PrintScheduler\\." --output-on-failure -j 1 --no-tests=error; then
  echo "--- scheduler log" >&2
  cat "$DIR/log/error_log" >&2 2>/dev/null || true
  exit 1
fi
