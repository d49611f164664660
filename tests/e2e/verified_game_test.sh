#!/usr/bin/env bash
# The real game against a real server that takes only verified results for the leaderboard:
# self-played games are issued, played and replayed by the server and show up verified; a game
# on a local seed (the demo board) posts its best as a plain statistic, which is refused; then,
# in a window, the leaderboard shows the seal and a tapped row's replay plays at x4 to the same
# final score. The replay's transcript is checked once more with bobblepip-sim --verify. Keeps
# the screenshots for a look.
set -euo pipefail
source "$(dirname "$0")/common.sh"
game=$1 server=$2 sim=$3 shots=$4
mkdir -p "$shots"
work=$(mktemp -d)
data=$work/game
mkdir -p "$data"
spid= pid=
trap 'if [[ -n "$pid" ]]; then kill "$pid" 2>/dev/null || true; fi; if [[ -n "$spid" ]]; then kill "$spid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

# The headless games play on a fixed frame step, faster than real time: the playing-time check
# is left to the tests of the service.
echo '{"statistics": [{"name": "Mobile_Ranking", "aggregation": "max", "require_verified": true}],' \
  '"verified_games": {"check_playing_time": false},' "\"rate_limit\": $no_rate_limits}" >"$work/settings.json"
start_server "$work"

# Bounded in real time, not frames: headless frames take microseconds, so a frame count could
# run out before the server's first answers on a loaded machine.
"$game" --headless --autoplay --quit-after 5 --seed 5 --server "$url" --data-dir "$data" --player-name Mika \
  >/dev/null 2>"$data/log"
grep -q "スコア(検証済み)の更新開始" "$data/log" || { tail -20 "$data/log" >&2; fail "no verified game was played"; }

ticket=$(curl -sf -X POST "$url/v1/auth/custom-id" -H 'Content-Type: application/json' \
  -d '{"custom_id": "e2e_reader", "create_account": true}' | python3 -c 'import json,sys; print(json.load(sys.stdin)["session_ticket"])')
top() { curl -sf "$url/v1/leaderboards/Mobile_Ranking?start=0&max=1" -H "Authorization: Bearer $ticket"; }
read -r best verified game_id < <(top | python3 -c 'import json,sys; e=json.load(sys.stdin)["entries"][0]; print(e["value"], e["verified"], e.get("game_id", "-"))')
[[ "$verified" == True ]] || fail "the best score is not verified"
curl -sf "$url/v1/games/$game_id/replay" -H "Authorization: Bearer $ticket" >"$work/replay.json" || fail "no replay of $game_id"
"$sim" --verify "$work/replay.json" >"$work/verify.json" || fail "the replay does not verify: $(cat "$work/verify.json")"
replayed_score=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["replayed_score"])' "$work/verify.json")
[[ "$replayed_score" == "$best" ]] || fail "the leaderboard shows $best, its game replays to $replayed_score"
grep -q "ゲーム終了 $best\$" "$data/log" || fail "no game the player played ended on $best"

# A game on a local seed (the demo board, another player's first) posts its best as a plain
# statistic: refused. In a window, so its login is done before the game ends.
player=$data
data=$work/demo
mkdir -p "$data"
launch --demo-board --autoplay --seed 9 --server "$url"
wait_until 120 grep -q "verification_required" "$data/log" || fail "the plain post of a local game was not refused"
shot 19-local-game-refused
quit
data=$player
read -r after verified < <(top | python3 -c 'import json,sys; e=json.load(sys.stdin)["entries"][0]; print(e["value"], e["verified"])')
[[ "$verified" == True ]] || fail "a plain post made the best unverified"

# The leaderboard in a window: the seal, and the replay of the first row to its end.
launch --server "$url"
tap 360 970 1.5   # the leaderboard
shot 20-leaderboard-sealed
tap 360 310 2.0   # the first row: its replay
shot 21-replay
tap 125 1200 0.2; tap 125 1200 0.2   # x4
wait_until 240 grep -q "TokyoManager : リプレイ終了" "$data/log" || fail "the replay did not end"
sleep 1
shot 22-replay-ended
replayed=$(grep -o "TokyoManager : リプレイ終了 [0-9]*" "$data/log" | awk '{print $NF}' | tail -1)
[[ "$replayed" == "$after" ]] || fail "the replay ended on $replayed, the leaderboard shows $after"
quit
echo "ok: best $after verified, the plain post refused, its replay ends on $replayed"
