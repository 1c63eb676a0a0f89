# Shared helpers of scripts/run and scripts/test; sourced, not run.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${KX_BUILD_DIR:-$ROOT/build}"
export NEXT_TELEMETRY_DISABLED=1

log() { printf '\n== %s\n' "$*"; }

# Installs what a fresh Debian machine lacks. Safe to run again: it only acts on what is missing.
ensure_packages() {
  local missing=()
  while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done < "$ROOT/scripts/apt-packages.txt"
  if ((${#missing[@]})); then
    log "installing Debian packages: ${missing[*]}"
    local sudo=""
    [[ $(id -u) -ne 0 ]] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
  if ! command -v node >/dev/null || ! node -e 'process.exit(Number(process.versions.node.split(".")[0]) >= 20 ? 0 : 1)'; then
    echo "Node.js 20 or newer is needed (with npm)." >&2
    return 1
  fi
}

ensure_web_modules() {
  local web="$ROOT/web"
  local stamp="$web/node_modules/.kx-lock-stamp"
  (
    flock 9
    if [[ ! -f "$stamp" ]] || ! cmp -s "$web/package-lock.json" "$stamp"; then
      log "installing web dependencies (npm ci)"
      (cd "$web" && npm ci --no-audit --no-fund --loglevel=error)
      cp "$web/package-lock.json" "$stamp"
    fi
  ) 9>/tmp/kx-npm.lock
}

build_web() {
  log "building the web application"
  local out
  out=$(mktemp)
  # One web build at a time per checkout: they share its web/.next and web/out.
  local lock="/tmp/kx-web-build-$(printf '%s' "$ROOT" | sha256sum | cut -c1-12).lock"
  ( flock 9; cd "$ROOT/web" && npm run --silent build ) 9>"$lock" >"$out" 2>&1 \
    || { cat "$out"; rm -f "$out"; return 1; }
  rm -f "$out"
}

build_native() {
  log "building the shell"
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DKALVENDRIX_TEST_BUILD=ON >/dev/null
  cmake --build "$BUILD_DIR" -j "$(nproc)"
}
