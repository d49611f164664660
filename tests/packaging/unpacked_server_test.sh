#!/usr/bin/env bash
# The service unpacked from its package starts with its unit's own command line (settings
# file, state folder and the default options file, on a free loopback port), answers 200 on
# /healthz, generates its secret in the state folder, and stops cleanly on SIGTERM.
set -euo pipefail
source "$(dirname "$0")/common.sh"
root=$work/root
unpack_packages "$root"
state=$work/state
mkdir -p "$state/bobblepip-server"  # systemd creates the StateDirectory
port=$(free_port)

# The options file's arguments, on a free port instead of 8080.
BOBBLEPIP_SERVER_ARGS=
source "$root/etc/default/bobblepip-server"
[[ "$BOBBLEPIP_SERVER_ARGS" == *127.0.0.1:8080* ]] || fail "the default options do not listen on 127.0.0.1:8080"
read -ra options <<<"${BOBBLEPIP_SERVER_ARGS//:8080/:$port}"
# ExecStart word by word, with the unpacked root's paths and the options expanded.
read -ra words <<<"$(sed -n 's/^ExecStart=//p' "$root/usr/lib/systemd/system/bobblepip-server.service")"
command=()
for word in "${words[@]}"; do
  case $word in
    '$BOBBLEPIP_SERVER_ARGS') command+=("${options[@]}") ;;
    %S/*) command+=("$state/${word#%S/}") ;;
    /*) command+=("$root$word") ;;
    *) command+=("$word") ;;
  esac
done
[[ "${command[0]}" == "$root/usr/bin/bobblepip-server" ]] || fail "unexpected ExecStart: ${words[*]}"

"${command[@]}" 2>"$work/server.log" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; cleanup_work' EXIT
healthy() { [[ "$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$port/healthz")" == 200 ]]; }
wait_until 20 healthy || fail "no 200 from /healthz: $(cat "$work/server.log")"
[[ "$(stat -c %a "$state/bobblepip-server/secret")" == 600 ]] || fail "no secret of mode 0600 in the state folder"
[[ -f "$state/bobblepip-server/bobblepip.db" ]] || fail "no database in the state folder"
kill -TERM "$pid"
wait "$pid" || fail "the server did not stop cleanly on SIGTERM: $(tail -n 3 "$work/server.log")"
echo "ok: /healthz answered 200 on port $port"
