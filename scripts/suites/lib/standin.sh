# Sourced by suites that run page checks against the cloud stand-in. `start_standin NAME`
# starts the built stand-in on a free port of 127.0.0.2 with test controls, from a data folder
# of its own under a fresh work folder, and stops it and removes the folder when the suite
# exits. After it returns, STANDIN_ORIGIN is the stand-in's origin and STANDIN_CERT the
# certificate Node should trust (exactly that one).

start_standin() {
  local name="$1"
  local cloud="$BUILD_DIR/cloud-dev/cloud-dev"
  if [[ ! -x "$cloud" ]]; then
    echo "cloud-dev is not built in $BUILD_DIR" >&2
    exit 1
  fi

  STANDIN_WORK="$(mktemp -d "/tmp/kx-$name-suite.XXXXXX")"
  STANDIN_PID=""
  trap stop_standin EXIT

  "$cloud" --listen 127.0.0.2:0 --data "$STANDIN_WORK/data" --test-controls \
    >"$STANDIN_WORK/cloud.out" 2>"$STANDIN_WORK/cloud.err" &
  STANDIN_PID=$!
  STANDIN_ORIGIN=""
  for _ in $(seq 1 300); do
    STANDIN_ORIGIN="$(sed -n 's/^listening on \([^ ]*\).*/\1/p' "$STANDIN_WORK/cloud.out")"
    [[ -n "$STANDIN_ORIGIN" ]] && break
    if ! kill -0 "$STANDIN_PID" 2>/dev/null; then
      cat "$STANDIN_WORK/cloud.err" >&2
      exit 1
    fi
    sleep 0.1
  done
  if [[ -z "$STANDIN_ORIGIN" ]]; then
    echo "cloud-dev did not start" >&2
    exit 1
  fi
  STANDIN_CERT="$STANDIN_WORK/data/tls/cert.pem"
}

stop_standin() {
  if [[ -n "${STANDIN_PID:-}" ]] && kill -0 "$STANDIN_PID" 2>/dev/null; then
    kill "$STANDIN_PID"
    wait "$STANDIN_PID" 2>/dev/null || true
  fi
  if [[ -n "${STANDIN_WORK:-}" ]]; then
    rm -rf "$STANDIN_WORK"
  fi
}
