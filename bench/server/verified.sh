#!/usr/bin/env bash
# Verified-result benchmark on loopback: 1,000,000 players seeded on SQLite, 64 players each
# with prepared games (issued by the server, played by the simulator's greedy player), then wrk
# with 64 connections posting each game's transcript once; every post is replayed by the server
# and written. Then the replay check alone (bench_rules). Prints a summary; fails when a post was
# refused or the prepared games ran out before the time was up (then raise BENCH_GAMES).
#   BUILD_DIR (build/release)  BENCH_PLAYERS (1000000)  BENCH_SECONDS (5)  BENCH_GAMES (4000 a player)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build/release}
players=${BENCH_PLAYERS:-1000000}
seconds=${BENCH_SECONDS:-5}
games=${BENCH_GAMES:-4000}
connections=64
wrk_threads=8

for tool in wrk curl; do command -v "$tool" >/dev/null || { echo "needs $tool (bench/server/run.sh installs it)" >&2; exit 1; }; done
cmake --build "$build" --target bobblepip-server bobblepip-seed bobblepip-games bench_rules >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/bobblepip-verified.XXXXXX")
pid=
trap 'if [[ -n "$pid" ]]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT
head -c 32 /dev/urandom | base64 | tr -d '\n=+/' >"$work/secret"
chmod 0600 "$work/secret"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

echo "== seeding $players players" >&2
"$build/bench/server/bobblepip-seed" --db "sqlite:$work/bench.db" --secret-file "$work/secret" --players "$players" --batch 10000 >&2
# Every player holds all its prepared games open, and their results come at once; the load comes
# from one address and a few players, far past the default rate limits.
echo "{\"verified_games\": {\"open_games_per_player\": $games, \"check_playing_time\": false},
  \"rate_limit\": {\"accounts_per_client_per_minute\": 0, \"per_client_per_minute\": 0, \"per_player_per_minute\": 0}}" \
  >"$work/settings.json"
"$build/server/bobblepip-server" --listen "127.0.0.1:$port" --db "sqlite:$work/bench.db" --data-dir "$work/server" \
  --secret-file "$work/secret" --config "$work/settings.json" --threads 96 --db-connections 64 >"$work/server.log" 2>&1 &
pid=$!
for _ in $(seq 1 200); do curl -sf "http://127.0.0.1:$port/healthz" >/dev/null && break; sleep 0.05; done

echo "== issuing and playing $((connections * games)) games" >&2
summary=$("$build/bench/server/bobblepip-games" --port "$port" --players "$connections" --games "$games" --out "$work/games.txt")
echo "  $summary" >&2

echo "== verified result posts" >&2
out=$(wrk -t"$wrk_threads" -c"$connections" -d"${seconds}s" --latency -s bench/server/result.lua \
  "http://127.0.0.1:$port/" -- "$work/games.txt" "$wrk_threads")
echo "$out" >"$work/wrk.txt"
rate=$(echo "$out" | awk '/Requests\/sec/ { printf "%.0f", $2 }')
p99=$(echo "$out" | awk '$1 == "99%" { print $2 }')
posted=$(echo "$out" | awk '/requests in/ { print $1 }')
refused=$(echo "$out" | awk '/Non-2xx/ { print $5 }')
ticket=$(curl -sf -X POST "http://127.0.0.1:$port/v1/auth/custom-id" -d '{"custom_id":"bench-verified-0","create_account":false}' |
  python3 -c 'import json,sys; print(json.load(sys.stdin)["session_ticket"])')
verified=$(curl -sf "http://127.0.0.1:$port/v1/leaderboards/Mobile_Ranking/around-me?max=1" -H "Authorization: Bearer $ticket" |
  python3 -c 'import json,sys; print(json.load(sys.stdin)["entries"][0]["verified"])')

replay=$("$build/bench/board/bench_rules" --benchmark_filter=ReplayCheck --benchmark_min_time=2 2>/dev/null | awk '/ReplayCheck/ { print $0 }')

echo
echo "Verified results: $players players on SQLite, wrk $wrk_threads threads / $connections connections / ${seconds}s, $(nproc) cores"
echo "  games: $summary"
echo "  result posts: $rate req/s, p99 $p99 (targets >= 5000/s, <= 20 ms); $posted posted, non-2xx: ${refused:-0}"
echo "  a poster's entry is verified afterwards: $verified"
if grep -q "ran out of prepared games" "$work/wrk.txt"; then echo "  the prepared games ran out: raise BENCH_GAMES" >&2; status=1; fi
if [[ -n "$refused" ]]; then echo "  some posts were refused; the server's log follows" >&2; tail -5 "$work/server.log" >&2; status=1; fi
echo "  replay check alone (one core): $replay (target >= 2M moves/s)"
exit "${status:-0}"
