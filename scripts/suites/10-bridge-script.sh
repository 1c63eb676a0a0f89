#!/usr/bin/env bash
# The page bridge script, run against a fake message handler.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
node --test "$ROOT/tests/bridge/"
