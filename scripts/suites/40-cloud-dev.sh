#!/usr/bin/env bash
# The cloud stand-in's own tests. Each test program starts the built service on a free port of
# 127.0.0.2 with a data folder of its own and stops it when done.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD_DIR="${KX_BUILD_DIR:-$ROOT/build}"

if [[ ! -x "$BUILD_DIR/cloud-dev/cloud-dev" ]]; then
  echo "cloud-dev is not built in $BUILD_DIR" >&2
  exit 1
fi
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" -L needs-service -R '^cloud-dev/'
