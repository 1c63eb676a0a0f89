#!/usr/bin/env bash
# Crash safety of the shop store: a saver killed with SIGKILL at random moments, each kill
# followed by a load that must answer a whole snapshot that was sent. KX_FULL=1 kills more
# often and also runs the store benchmarks at full size.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD_DIR="${KX_BUILD_DIR:-$ROOT/build}"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

rounds=80
[[ "${KX_FULL:-0}" == 1 ]] && rounds=600

# The key file keeps the master key here: no session bus.
env -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$scratch" \
  XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
  "$BUILD_DIR/shell/store/tests/store_crash_test" "$rounds"

if [[ "${KX_FULL:-0}" == 1 ]]; then
  echo "== store benchmarks (median of 5)"
  mkdir -p "$scratch/bench"
  KX_BENCH_DIR="$scratch/bench" "$BUILD_DIR/shell/store/bench/store_bench" \
    --benchmark_filter='/(102400|1048576|10485760|35651584)$' --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_display_aggregates_only=true
fi
