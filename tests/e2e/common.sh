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
