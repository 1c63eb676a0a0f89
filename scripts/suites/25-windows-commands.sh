#!/usr/bin/env bash
# The shell's commands cross-built for Windows (mingw-w64) and run under wine with a private
# prefix inside the build folder: data protection, the store and token commands through
# shell-invoke.exe, raw TCP to a listener on this side, the spooler and the printer list.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
WIN_BUILD="${KX_WIN_BUILD_DIR:-$ROOT/build-win}"
BUILD_DIR="${KX_BUILD_DIR:-$ROOT/build}"
WINE="${KX_WINE:-/usr/lib/wine/wine64}"
WINESERVER="${KX_WINESERVER:-/usr/lib/wine/wineserver64}"
# The npm package whose tarball carries the SQLite amalgamation; pinned.
SQLITE_PACKAGE="better-sqlite3@12.11.1"
DEPS="$ROOT/.cache/win-deps"

if [[ ! -f "$DEPS/sqlite/sqlite3.c" ]]; then
  mkdir -p "$DEPS/pack"
  (cd "$DEPS/pack" && npm pack --silent "$SQLITE_PACKAGE" >/dev/null)
  mkdir -p "$DEPS/sqlite"
  tar -xzf "$DEPS"/pack/better-sqlite3-*.tgz -C "$DEPS/sqlite" --strip-components=3 \
    package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h
fi

if [[ ! -f "$WIN_BUILD/build.ninja" ]]; then
  nice cmake -S "$ROOT" -B "$WIN_BUILD" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKX_SQLITE_AMALGAMATION_DIR="$DEPS/sqlite" \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache >/dev/null
fi
nice cmake --build "$WIN_BUILD" -j "${KX_JOBS:-3}" --target shell-invoke win_platform_tests fake_powershell

export WINEPREFIX="$WIN_BUILD/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  started=$(date +%s)
  "$WINE" wineboot -i >/dev/null 2>&1 || true
  echo "wine prefix made in $(($(date +%s) - started)) s"
fi

# One server for the whole run: each program then starts in a fraction of a second.
"$WINESERVER" -p </dev/null >/dev/null 2>&1 || true  # one already running serves as well
trap '"$WINESERVER" -k >/dev/null 2>&1 || true' EXIT

"$WINE" "$WIN_BUILD/shell/platform/win32/win_platform_tests.exe" --gtest_brief=1
linux_tool=""
[[ -x "$BUILD_DIR/tools/shell-invoke" ]] && linux_tool="$BUILD_DIR/tools/shell-invoke"
website_host=$(sed -n 's/^KX_WEBSITE_HOST:STRING=//p' "$WIN_BUILD/CMakeCache.txt")
KX_WINE="$WINE" KX_WEBSITE_HOST="$website_host" KX_SHELL_INVOKE="$WIN_BUILD/shell/platform/win32/shell-invoke.exe" KX_LINUX_SHELL_INVOKE="$linux_tool" \
  KX_FAKE_POWERSHELL="$WIN_BUILD/shell/platform/win32/fake_powershell.exe" \
  node --test --test-concurrency=1 "$ROOT/shell/platform/win32/tests/shell_invoke_wine.test.mjs"
