# Helpers shared by the end-to-end scripts.
fail() { echo "FAIL: $*" >&2; exit 1; }

# Polls a command until it succeeds or `seconds` pass (the game runs on its own real clock).
wait_until() {
  local seconds=$1; shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# Never creates the file: the game must be the one to create its save.
saved_value() {  # saved_value DB KEY
  [[ -f "$1" ]] || return 0
  sqlite3 "$1" "select value from save_values where key = '$2'" 2>/dev/null || true
}

# Game scenes started so far, from the game's log in $data/log (the loading scene comes first).
scenes_started() {
  if [[ -f "$data/log" ]]; then grep -c "ゲームシーン開始" "$data/log" || true; else echo 0; fi
}
scene_started() { (( $(scenes_started) > $1 )); }

# Driving the game window (these use $game, $data and $shots of the calling script).
# Starts the game with the given flags and waits until its game scene has started.
launch() {
  local start; start=$(date +%s%N)
  local before; before=$(scenes_started)
  "$game" --data-dir "$data" "$@" 2>>"$data/log" &
  pid=$!
  wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Bobblepip$' | head -n 1) || fail "no window"
  echo "window shown after $(( ($(date +%s%N) - start) / 1000000 )) ms"
  read -r width height < <(xdotool getwindowgeometry --shell "$wid" | awk -F= '/WIDTH|HEIGHT/ {printf "%s ", $2} END {print ""}')
  scale=$(awk -v w="$width" -v h="$height" 'BEGIN { s = w / 720; if (h / 1280 < s) s = h / 1280; print s }')
  wait_until 60 scene_started "$before" || fail "the game scene did not start"
  sleep 1.2  # its views pop in
}
quit() { kill -TERM "$pid"; wait "$pid" || fail "the game did not quit cleanly on SIGTERM"; pid=; }
# Canvas point (x, y from the top-left of 720 x 1280) to window pixels.
at() { awk -v x="$1" -v y="$2" -v s="$scale" -v w="$width" -v h="$height" \
  'BEGIN { printf "%d %d", (w - 720 * s) / 2 + x * s, (h - 1280 * s) / 2 + y * s }'; }
tap() { xdotool mousemove --window "$wid" $(at "$1" "$2") click 1; sleep "${3:-0.6}"; }
shot() { import -window "$wid" "$shots/$1.png"; }

# Settings' rate limits all off: a headless game plays faster than any player.
no_rate_limits='{"accounts_per_client_per_minute": 0, "per_client_per_minute": 0, "per_player_per_minute": 0}'

# start_server WORK [FLAGS...]: the real server ($server) on a free loopback port with its data
# and log in WORK, and the settings of WORK/settings.json (written with $no_rate_limits when the
# test wrote none); sets spid and url.
start_server() {
  local work=$1 port; shift
  [[ -f "$work/settings.json" ]] || echo "{\"rate_limit\": $no_rate_limits}" >"$work/settings.json"
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  "$server" --listen "127.0.0.1:$port" --data-dir "$work/server" --config "$work/settings.json" --threads 4 "$@" \
    >"$work/server.log" 2>&1 &
  spid=$!
  url="http://127.0.0.1:$port"
  wait_until 20 curl -sf "$url/healthz" >/dev/null || fail "the server did not start"
}
