#!/usr/bin/env bash
# The master key in the Secret Service: a private session bus with a real, unlocked keyring
# daemon, the keyring tests, and a save and a load from two separate shell processes.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD_DIR="${KX_BUILD_DIR:-$ROOT/build}"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# One keyring session: a fresh home, the daemon unlocked with a throw-away password, then $@.
in_keyring_session() {
  local home="$scratch/$1"
  shift
  mkdir -p "$home/runtime"
  chmod 700 "$home/runtime"
  HOME="$home" XDG_RUNTIME_DIR="$home/runtime" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
    timeout 300 dbus-run-session -- bash -c '
      set -euo pipefail
      printf "suite-only-password" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
      "$@"' keyring-session "$@" 2> >(grep -v "^dbus-daemon\[" >&2)
}

# Save in one process and load in another: both must find the same key in the keyring, and no
# key file may appear.
cross_process() {
  local invoke="$1" snapshot b64 answer
  snapshot='{"version":1,"orgId":"suite-org","kv":{"items":[1,2,3]}}'
  b64="$(printf %s "$snapshot" | base64 -w0)"
  "$invoke" save_shop_db "{\"orgId\":\"suite-org\",\"dataBase64\":\"$b64\"}" >/dev/null
  answer="$("$invoke" load_shop_db '{"orgId":"suite-org"}')"
  [[ "$answer" == "\"$b64\"" ]] || { echo "load in a second process answered: $answer" >&2; return 1; }
  [[ ! -e "$XDG_CONFIG_HOME/tessaron-keys" ]] || { echo "a key file was made beside the keyring" >&2; return 1; }
  secret-tool search --all purpose file-protection 2>/dev/null | grep -q '^label = Kalvendrix file protection key$' \
    || { echo "the keyring holds no protection key" >&2; return 1; }
  echo "save and load in two processes share the keyring's key"
}
export -f cross_process

echo "== keyring: unlocked"
in_keyring_session unlocked ctest --test-dir "$BUILD_DIR" --output-on-failure -L needs-service -R '^SecretService\.'
in_keyring_session invoke bash -c 'cross_process "$0"' "$BUILD_DIR/tools/shell-invoke"

# Locking cannot be undone without a prompt, so the locked keyring gets a session of its own.
echo "== keyring: locked"
in_keyring_session locked ctest --test-dir "$BUILD_DIR" --output-on-failure -L needs-service -R '^SecretServiceLocked\.'
