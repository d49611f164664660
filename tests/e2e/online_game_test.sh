#!/usr/bin/env bash
# The real game against a real bobblepip-server process: the first start creates the account
# and stores its ID, the name given by --player-name (confirmed before the login answers)
# reaches the service, self-played games post their scores to the leaderboard, and a second
# start logs in with the stored ID.
set -euo pipefail
source "$(dirname "$0")/common.sh"
game=$1 server=$2
work=$(mktemp -d)
spid=
trap 'if [[ -n "$spid" ]]; then kill "$spid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

# The headless game plays on a fixed frame step, faster than real time.
echo '{"verified_games": {"check_playing_time": false},' "\"rate_limit\": $no_rate_limits}" >"$work/settings.json"
start_server "$work"

"$game" --headless --autoplay --frames 150000 --seed 5 --server "$url" --data-dir "$work/game" --player-name Mika \
  >/dev/null 2>"$work/first.log"
grep -q "アカウントを作成したか : True" "$work/first.log" || fail "the first start created no account"
id=$(sqlite3 "$work/game/save.db" "select value from preferences where key = 'CUSTOM_ID_SAVE_KEY'")
[[ ${#id} == 32 ]] || fail "no 32-character custom ID stored ($id)"

# Another player reads the leaderboard through the public API.
ticket=$(curl -sf -X POST "$url/v1/auth/custom-id" -H 'Content-Type: application/json' \
  -d '{"custom_id": "e2e_reader", "create_account": true}' | python3 -c 'import json,sys; print(json.load(sys.stdin)["session_ticket"])')
board=$(curl -sf "$url/v1/leaderboards/Mobile_Ranking?start=0&max=100" -H "Authorization: Bearer $ticket")
entries=$(python3 -c 'import json,sys; print(len(json.load(sys.stdin)["entries"]))' <<<"$board")
(( entries >= 1 )) || fail "no score reached the leaderboard"
names=$(python3 -c 'import json,sys; print(" ".join(e["display_name"].strip("\u3000") for e in json.load(sys.stdin)["entries"]))' <<<"$board")
[[ " $names " == *" Mika "* ]] || fail "the name given with --player-name did not reach the service (names: $names)"

"$game" --headless --frames 20000 --server "$url" --data-dir "$work/game" >/dev/null 2>"$work/second.log"
grep -qF "CustomId : ${id:0:4}… (32)" "$work/second.log" || fail "the second start did not log in with the stored ID"
! grep -qF "$id" "$work/first.log" "$work/second.log" || fail "a log shows the whole custom ID"
grep -q "アカウントを作成したか : False" "$work/second.log" || fail "the second start created another account"
echo "ok: account created once, $entries leaderboard entries"
exit 0
