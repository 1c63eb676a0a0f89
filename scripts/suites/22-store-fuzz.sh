#!/usr/bin/env bash
# Fuzzes the Base64 decoders and the protected-blob reader with libFuzzer for a bounded time
# (KX_FUZZ_SECONDS per target, 20 by default; 300 with KX_FULL=1). The targets are built with
# clang in a build folder of their own.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
FUZZ_BUILD_DIR="${KX_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
seconds="${KX_FUZZ_SECONDS:-20}"
[[ "${KX_FULL:-0}" == 1 ]] && seconds="${KX_FUZZ_SECONDS:-300}"

CC=clang CXX=clang++ cmake -S "$ROOT" -B "$FUZZ_BUILD_DIR" -G Ninja -DKALVENDRIX_FUZZ=ON >/dev/null
cmake --build "$FUZZ_BUILD_DIR" --target base64_fuzz blob_reader_fuzz

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/base64" "$scratch/blob"
printf 'QUJD' >"$scratch/base64/plain"
printf ' QUI=\n' >"$scratch/base64/padded"
printf 'QU JD' >"$scratch/base64/blank"
printf '{"version":1}' >"$scratch/blob/legacy"
printf 'TSENC1\nabc' >"$scratch/blob/header"

for target in base64 blob; do
  binary="$FUZZ_BUILD_DIR/shell/store/fuzz/${target/blob/blob_reader}_fuzz"
  echo "== fuzzing $(basename "$binary") for ${seconds}s"
  if ! "$binary" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 "$scratch/$target" \
      >"$scratch/$target.log" 2>&1; then
    tail -n 60 "$scratch/$target.log" >&2
    echo "$(basename "$binary") found a fault" >&2
    exit 1
  fi
  grep -E '^(Done|stat::number_of_executed_units)' "$scratch/$target.log" || true
done
