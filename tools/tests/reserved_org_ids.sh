#!/usr/bin/env bash
# An organisation identifier that is one of the names the shell keeps in its data folder is
# refused like any other invalid identifier, and the token file keeps working afterwards.
set -euo pipefail
INVOKE="$1"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home/home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home"
unset DBUS_SESSION_BUS_ADDRESS
data="$XDG_DATA_HOME/Tessaron"

expect() {  # expect EXIT-CODE ANSWER -- NAME [ARGS]
  local want_code="$1" want="$2"
  shift 3
  local got code=0
  got="$("$INVOKE" "$@")" || code=$?
  if [[ "$code" != "$want_code" || "$got" != "$want" ]]; then
    echo "FAIL: $* answered ($code) $got; expected ($want_code) $want" >&2
    exit 1
  fi
}

for name in native-session.dat native-session.tmp kalvendrix.lock; do
  for command in persist_shop_db load_shop_db; do
    expect 1 "Invalid organisation id" -- "$command" "{\"orgId\":\"$name\"}"
  done
  expect 1 "Invalid organisation id" -- save_shop_db "{\"orgId\":\"$name\",\"dataBase64\":\"e30=\"}"
  if [[ -e "$data/$name" ]]; then
    echo "FAIL: $data/$name was created" >&2
    exit 1
  fi
done

expect 0 null -- save_native_tokens '{"payload":"{\"accessToken\":\"a\"}"}'
expect 0 '"{\"accessToken\":\"a\"}"' -- load_native_tokens
expect 0 null -- clear_native_tokens
expect 0 null -- load_native_tokens
echo "reserved organisation identifiers refused; the token file still works"
