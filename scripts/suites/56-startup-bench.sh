#!/usr/bin/env bash
# The start-up and memory benchmark, bounded: one cold and one warm start each of the shell,
# `chromium --app` and a bare WebKitGTK window to the sign-in page, then the signed-in shell
# walking the owner's pages (KX_FULL=1: medians of five starts and 500 page changes); then the
# stock page's benchmark in the shell and in Chromium over 5,000 generated variants (KX_FULL=1:
# 50,000); the reports over a year of 10,000 bills (KX_FULL=1: 100,000); the inventory
# spreadsheets over 10,000 rows of 25 columns; the stand-in's books answers over a year of 2,500
# generated bills (KX_FULL=1: 25,000). Benchmarks, not timed tests: they fail only when a
# program or page cannot be measured.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD_DIR="${KX_BUILD_DIR:-$ROOT/build}"
export KX_BUILD_DIR="$BUILD_DIR"
# Under Xvfb WebKit paints through Mesa's software GL, whose driver faults now and then in WebKit's
# painting threads and takes the page down; the window is painted on the CPU instead.
export WEBKIT_SKIA_ENABLE_CPU_RENDERING=1

cd "$ROOT/tests/shell-e2e"
flock /tmp/kx-real-window.lock xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" node ./bench/startup.bench.mjs
echo "== stock page benchmark"
flock /tmp/kx-real-window.lock xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" node ./stock.bench.mjs
echo "== reports benchmark"
flock /tmp/kx-real-window.lock xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" node ./reports.bench.mjs
echo "== inventory spreadsheet benchmark"
flock /tmp/kx-real-window.lock xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" node ./spreadsheet.bench.mjs
echo "== books benchmark"
KX_BENCH_SHELL=0 node ./books.bench.mjs
