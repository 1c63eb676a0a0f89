# Sourced by suites that print: `start_private_cups` runs a private cupsd on a socket of its own
# (the machine's scheduler is never touched) and stops it and removes its folder when the suite
# exits. After it returns, CUPS_SERVER names its socket, HOME is a fresh folder (so no saved
# default printer chooses for the tests) and CUPS_DIR is its work folder.

start_private_cups() {
  DIR="$(mktemp -d /tmp/kx-cups.XXXXXX)"
  cupsd_pid=""
  cleanup() {
    if [[ -n "$cupsd_pid" ]]; then
      kill "$cupsd_pid" 2>/dev/null || true
      wait "$cupsd_pid" 2>/dev/null || true
    fi
    rm -rf "$DIR"
  }
  trap cleanup EXIT

  # The backends run as lp and read the spool, so the folder must be traversable; the socket
  # lies in a folder only root can enter.
  chmod 755 "$DIR"
  mkdir -p "$DIR"/{sock,spool,cache,state,tmp,log,conf,home}
  chmod 700 "$DIR/sock"

  # Peer-credential checks refuse the admin tool on a private socket, so this scheduler asks
  # for no authentication; only root can reach its socket.
  cat >"$DIR/cupsd.conf" <<CONF
Listen $DIR/sock/cups.sock
Browsing Off
WebInterface No
LogLevel warn
DefaultAuthType None
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    AuthType None
    Order deny,allow
  </Limit>
</Policy>
CONF
  cat >"$DIR/cups-files.conf" <<CONF
ServerRoot $DIR/conf
RequestRoot $DIR/spool
TempDir $DIR/tmp
CacheDir $DIR/cache
StateDir $DIR/state
ErrorLog $DIR/log/error_log
AccessLog $DIR/log/access_log
PageLog $DIR/log/page_log
User lp
Group lp
SystemGroup root
CONF

  cupsd -t -c "$DIR/cupsd.conf" -s "$DIR/cups-files.conf" >/dev/null 2>&1 \
    || { cupsd -t -c "$DIR/cupsd.conf" -s "$DIR/cups-files.conf"; exit 1; }
  cupsd -f -c "$DIR/cupsd.conf" -s "$DIR/cups-files.conf" 2>>"$DIR/log/stderr" &
  cupsd_pid=$!

  export CUPS_SERVER="$DIR/sock/cups.sock"
  # Saved defaults of the user running the suite must not choose the default printer.
  export HOME="$DIR/home"
  unset LPDEST PRINTER

  for _ in $(seq 100); do
    [[ -S "$CUPS_SERVER" ]] && lpstat -r >/dev/null 2>&1 && break
    kill -0 "$cupsd_pid" 2>/dev/null || { echo "cupsd ended early" >&2; cat "$DIR/log/"* >&2; exit 1; }
    sleep 0.1
  done
  lpstat -r >/dev/null 2>&1 || { echo "cupsd did not answer" >&2; exit 1; }
  CUPS_DIR="$DIR"
}
