#!/usr/bin/env bash
# Server benchmark on loopback: bulk-loads 10,000,000 players with random scores, then measures
# with wrk (64 connections) on SQLite and on PostgreSQL: around-me and the player's own place
# for the 10th, the middle and the last player, the top-100 read and score posts, next to
# redis-benchmark (ZADD, ZREVRANGE 0 99 WITHSCORES) and nginx serving a file of the same size
# as our top-100 answer; two server instances on one PostgreSQL; finally the SQLite server
# under attack (1,000 slowloris and 10,000 idle connections while another client reads; header
# floods against its memory; 64 idle keep-alive connections against its CPU). Prints a summary.
# Every service listens on 127.0.0.1 only; every run is bounded in time. Not part of CI.
# The machine's load average (1 min) is printed beside every figure: other work on the machine
# moves them, so compare runs made at a similar load.
#   BUILD_DIR (build/release)  BENCH_PLAYERS (10000000)  BENCH_SECONDS (10)
#   BENCH_QUICK=1: 1,000,000 players and 5 s per operation unless those are given
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
build=${BUILD_DIR:-build/release}
if [[ "${BENCH_QUICK:-0}" == 1 ]]; then
  players=${BENCH_PLAYERS:-1000000}
  seconds=${BENCH_SECONDS:-5}
else
  players=${BENCH_PLAYERS:-10000000}
  seconds=${BENCH_SECONDS:-10}
fi
connections=64
wrk_threads=8
board="/v1/leaderboards/Mobile_Ranking?start=0&max=100"

# Bench-only tools, installed here rather than by the normal build.
bench_packages=(wrk redis-server redis-tools nginx jq postgresql curl sqlite3)
missing=()
for p in "${bench_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  if [[ $(id -u) -ne 0 ]]; then
    echo "Missing packages: sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [[ ! -f "$build/CMakeCache.txt" ]]; then cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null; fi
cmake --build "$build" --target bobblepip-server bobblepip-seed bobblepip-attack >/dev/null
server_bin="$build/server/bobblepip-server"
seed_bin="$build/bench/server/bobblepip-seed"
attack_bin="$build/bench/server/bobblepip-attack"

work=$(mktemp -d "${TMPDIR:-/tmp}/bobblepip-bench.XXXXXX")
chmod 0755 "$work"
pids=()
own_pg=0
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if declare -F pg_drop_schema >/dev/null; then pg_drop_schema; fi
  if [[ $own_pg -eq 1 ]]; then scripts/postgres.sh stop "$BOBBLEPIP_TEST_PG_DIR" || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

head -c 32 /dev/urandom | base64 | tr -d '\n=+/' >"$work/secret"
chmod 0600 "$work/secret"
# The load comes from one address and a few players, far past the default rate limits.
echo '{"rate_limit": {"accounts_per_client_per_minute": 0, "per_client_per_minute": 0, "per_player_per_minute": 0}}' \
  >"$work/settings.json"

port() { scripts/postgres.sh port; }

wait_healthy() {
  for _ in $(seq 1 200); do
    curl -sf "http://127.0.0.1:$1/healthz" >/dev/null && return 0
    sleep 0.05
  done
  echo "service on port $1 did not start" >&2
  return 1
}

# start_server NAME DB PORT [FLAGS...]: a server in the background, its log in the work dir.
start_server() {
  "$server_bin" --listen "127.0.0.1:$3" --db "$2" --data-dir "$work/$1" --secret-file "$work/secret" \
    --config "$work/settings.json" --threads 96 --db-connections 64 "${@:4}" >"$work/$1.log" 2>&1 &
  pids+=($!)
  wait_healthy "$3" || { tail -20 "$work/$1.log" >&2; return 1; }
}

stop_last() {
  local last=$((${#pids[@]} - 1))
  kill "${pids[$last]}" && wait "${pids[$last]}" || true
  unset "pids[$last]"
}

login() {
  curl -sf -X POST "http://127.0.0.1:$1/v1/auth/custom-id" -H 'Content-Type: application/json' \
    -d "{\"custom_id\":\"$2\",\"create_account\":true}" | jq -r .session_ticket
}

post_score() {
  curl -sf -X POST "http://127.0.0.1:$1/v1/players/me/statistics" -H "Authorization: Bearer $2" \
    -H 'Content-Type: application/json' -d "{\"statistics\":[{\"name\":\"Mobile_Ranking\",\"value\":$3}]}" >/dev/null
}

# to_ms "1.23ms" -> 1.23
to_ms() {
  awk -v v="$1" 'BEGIN { n = v + 0; if (v ~ /us$/) n /= 1000; else if (v ~ /ms$/) ; else if (v ~ /s$/) n *= 1000; printf "%.2f", n }'
}

loadavg() { cut -d' ' -f1 /proc/loadavg; }

declare -A rate p99 load
# run_wrk KEY URL [wrk options...] [-- script arguments...]: records requests/s, p99 in ms and the
# load average when it started.
run_wrk() {
  local key=$1 url=$2
  shift 2
  load[$key]=$(loadavg)
  local options=()
  while [[ $# -gt 0 && "$1" != "--" ]]; do options+=("$1"); shift; done
  local out
  out=$(wrk -t"$wrk_threads" -c"$connections" -d"${seconds}s" --latency "${options[@]}" "$url" "$@")
  echo "$out" >"$work/wrk-$key.txt"
  rate[$key]=$(echo "$out" | awk '/Requests\/sec/ { printf "%.0f", $2 }')
  p99[$key]=$(to_ms "$(echo "$out" | awk '$1 == "99%" { print $2 }')")
  local errors
  errors=$(echo "$out" | awk '/Non-2xx/ { print $5 } /Socket errors/ { print $0 }')
  echo "  $key: ${rate[$key]} req/s, p99 ${p99[$key]} ms, load ${load[$key]} ${errors:+(errors: $errors)}" >&2
}

order_violations() {
  curl -sf "http://127.0.0.1:$1$board" -H "Authorization: Bearer $2" |
    jq '[.entries[].value] as $v | [range(1; $v | length) | select($v[. - 1] < $v[.])] | length'
}

# The custom ID of the seeded player at 0-based place $2 (the seed names player i "Player<i>").
seeded_at() {
  curl -sf "http://127.0.0.1:$1/v1/leaderboards/Mobile_Ranking?start=$2&max=1" -H "Authorization: Bearer $3" |
    jq -r '.entries[0].display_name' | sed -E 's/^Player([0-9]+).*/seed-\1/'
}

declare -A seeding places
# bench_engine KEY DB_URL TOP100_SQL_RUNNER: read and post runs on one engine, with checks.
bench_engine() {
  local key=$1 db=$2 query=$3
  echo "== $key: bulk-loading $players players" >&2
  local started=$SECONDS
  "$seed_bin" --db "$db" --secret-file "$work/secret" --players "$players" >&2
  seeding[$key]=$((SECONDS - started))
  local p
  p=$(port)
  start_server "$key" "$db" "$p"
  local reader
  reader=$(login "$p" "seed-1")
  # Around-me and the own place (around-me with max=1) cost the same wherever the caller is.
  local place label at
  for place in 9 $((players / 2 - 1)) $((players - 1)); do
    at=$(seeded_at "$p" "$place" "$reader")
    label="place $((place + 1))"
    places[$key,$label]=$(login "$p" "$at")
    echo "== $key: around-me and own place of the player at $label ($at)" >&2
    run_wrk "$key-around-$place" "http://127.0.0.1:$p/v1/leaderboards/Mobile_Ranking/around-me?max=11" \
      -H "Authorization: Bearer ${places[$key,$label]}"
    run_wrk "$key-own-$place" "http://127.0.0.1:$p/v1/leaderboards/Mobile_Ranking/around-me?max=1" \
      -H "Authorization: Bearer ${places[$key,$label]}"
    local mine
    mine=$(curl -sf "http://127.0.0.1:$p/v1/leaderboards/Mobile_Ranking/around-me?max=1" -H "Authorization: Bearer ${places[$key,$label]}" | jq '.entries[0].position')
    [[ "$mine" == "$place" ]] || echo "  WRONG PLACE: expected $place, got $mine" >&2
  done
  echo "== $key: top-100 read" >&2
  run_wrk "$key-read" "http://127.0.0.1:$p$board" -H "Authorization: Bearer $reader"
  curl -sf "http://127.0.0.1:$p$board" -H "Authorization: Bearer $reader" >"$work/top100-$key.json"

  local tickets=()
  for i in $(seq 1 $connections); do tickets+=("$(login "$p" "bench-poster-$i")"); done
  local climber
  climber=$(login "$p" "bench-climber")
  echo "== $key: score posts (and a climber entering the top 100, and order checks)" >&2
  (
    value=2000000000
    violations=0
    end=$((SECONDS + seconds))
    while [[ $SECONDS -lt $end ]]; do
      post_score "$p" "$climber" "$value" || true
      value=$((value + 1))
      found=$(order_violations "$p" "$reader") || found=0
      violations=$((violations + ${found:-0}))
      sleep 0.05
    done
    echo "$violations" >"$work/violations-$key"
  ) &
  local checker=$!
  run_wrk "$key-post" "http://127.0.0.1:$p/v1/players/me/statistics" -s bench/server/post.lua -- "$wrk_threads" "${tickets[@]}"
  wait "$checker"
  local api db_rows
  api=$(curl -sf "http://127.0.0.1:$p$board" -H "Authorization: Bearer $reader" | jq -r '.entries[].player_id')
  db_rows=$($query)
  check[$key]="order violations during posts: $(cat "$work/violations-$key"); top-100 equals the database: $([[ "$api" == "$db_rows" ]] && echo yes || echo NO)"
  echo "  ${check[$key]}" >&2
  stop_last
}
declare -A check

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# The SQLite server while hostile clients hold connections, flood headers or sit idle.
declare -A attack
bench_under_attack() {
  local db=$1 p reader pid
  p=$(port)
  start_server attack "$db" "$p" --max-connections 12000
  pid=${pids[$((${#pids[@]} - 1))]}
  reader=$(login "$p" "seed-2")
  echo "== under attack: 1,000 slowloris and 10,000 idle connections" >&2
  "$attack_bin" --port "$p" --slowloris 1000 --idle 10000 --drip 1 --seconds $((2 * seconds + 6)) >"$work/attack-hold.txt" &
  local holder=$!
  sleep 4
  attack[open]=$(curl -sf "http://127.0.0.1:$p/healthz" >/dev/null && ls "/proc/$pid/fd" | wc -l)
  run_wrk attack-health "http://127.0.0.1:$p/healthz" -t2 -c8
  run_wrk attack-read "http://127.0.0.1:$p$board" -t2 -c8 -H "Authorization: Bearer $reader"
  wait "$holder"
  attack[hold]=$(cat "$work/attack-hold.txt")
  echo "== under attack: header floods" >&2
  local before after
  before=$(rss_kb "$pid")
  "$attack_bin" --port "$p" --flood-mb 100 >"$work/flood.txt"
  local floods=()
  for _ in 1 2 3 4; do
    "$attack_bin" --port "$p" --flood-mb 60 >>"$work/flood.txt" &
    floods+=($!)
  done
  wait "${floods[@]}"
  sleep 1
  after=$(rss_kb "$pid")
  attack[flood]="RSS $((before / 1024)) MB before, $((after / 1024)) MB after ($(((after - before) / 1024)) MB); $(head -1 "$work/flood.txt")"
  echo "  ${attack[flood]}" >&2
  echo "== under attack: 64 idle keep-alive connections for 10 s" >&2
  "$attack_bin" --port "$p" --keep-alive 64 --seconds 12 >/dev/null &
  local idler=$!
  sleep 1
  before=$(cpu_ticks "$pid")
  sleep 10
  after=$(cpu_ticks "$pid")
  wait "$idler"
  attack[idle-cpu]=$(awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.2f", 100 * t / hz / 10 }')
  echo "  CPU while 64 keep-alive connections idle: ${attack[idle-cpu]} % of a core" >&2
  stop_last
}

top100_sql="SELECT p.public_id FROM statistic_values s JOIN players p ON p.id = s.player_id WHERE s.statistic = 'Mobile_Ranking' ORDER BY s.value DESC, s.reached_seq ASC LIMIT 100"
sqlite_top100() { sqlite3 "$work/bench.db" "$top100_sql"; }
bench_engine sqlite "sqlite:$work/bench.db" sqlite_top100

if [[ -z "${BOBBLEPIP_TEST_PG_URL:-}" ]]; then
  eval "$(scripts/postgres.sh start)"
  own_pg=1
fi
pg_url="$BOBBLEPIP_TEST_PG_URL"
psql_bin=/usr/lib/postgresql/15/bin/psql
pg_top100() { "$psql_bin" -qtA "$pg_url" -c "$top100_sql"; }
# A schema of its own, dropped at the end; the seeding tool creates the tables on first open.
pg_schema="bench_$$"
"$psql_bin" -q "$pg_url" -c "CREATE SCHEMA $pg_schema" >/dev/null
pg_drop_schema() { "$psql_bin" -q "$pg_url" -c "SET client_min_messages = warning; DROP SCHEMA IF EXISTS $pg_schema CASCADE" >/dev/null 2>&1 || true; }
pg_url="$pg_url$([[ "$pg_url" == *\?* ]] && echo '&' || echo '?')options=-csearch_path%3D$pg_schema"
bench_engine postgres "$pg_url" pg_top100

echo "== two instances on one PostgreSQL" >&2
pa=$(port)
start_server pg-a "$pg_url" "$pa"
pb=$(port)
start_server pg-b "$pg_url" "$pb"
ta=$(login "$pa" "two-instances-a")
tb=$(login "$pb" "two-instances-b")
curl -sf "http://127.0.0.1:$pb$board" -H "Authorization: Bearer $tb" >/dev/null  # warm B's cache
post_score "$pa" "$ta" 2147483000
same_after_post=$(
  [[ "$(curl -sf "http://127.0.0.1:$pa$board" -H "Authorization: Bearer $ta")" == "$(curl -sf "http://127.0.0.1:$pb$board" -H "Authorization: Bearer $tb")" ]] && echo yes || echo NO
)
b_first=$(curl -sf "http://127.0.0.1:$pb$board" -H "Authorization: Bearer $tb" | jq -r '.entries[0].value')
tickets=()
for i in $(seq 1 $connections); do tickets+=("$(login "$pa" "bench-poster-$i")"); done
wrk -t4 -c32 -d"${seconds}s" -s bench/server/post.lua "http://127.0.0.1:$pa/v1/players/me/statistics" -- 4 "${tickets[@]}" >"$work/wrk-two-post.txt" &
wrk_post=$!
run_wrk two-read-b "http://127.0.0.1:$pb$board" -H "Authorization: Bearer $tb"
wait "$wrk_post"
two_post_rate=$(awk '/Requests\/sec/ { printf "%.0f", $2 }' "$work/wrk-two-post.txt")
same_at_end=$(
  [[ "$(curl -sf "http://127.0.0.1:$pa$board" -H "Authorization: Bearer $ta")" == "$(curl -sf "http://127.0.0.1:$pb$board" -H "Authorization: Bearer $tb")" ]] && echo yes || echo NO
)
stop_last
stop_last

echo "== redis-benchmark" >&2
rp=$(port)
redis-server --bind 127.0.0.1 --port "$rp" --save "" --appendonly no --daemonize no >"$work/redis.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do redis-cli -p "$rp" ping >/dev/null 2>&1 && break; sleep 0.05; done
# Filled as large as our boards, pipelined so it is quick.
redis-benchmark -h 127.0.0.1 -p "$rp" -c 50 -P 32 -n "$players" -r "$players" -q ZADD board __rand_int__ member:__rand_int__ >/dev/null
redis_csv() { redis-benchmark -h 127.0.0.1 -p "$rp" -c "$connections" -n "$1" -r "$players" --csv "${@:2}" | tail -1; }
load[redis-zadd]=$(loadavg)
zadd=$(redis_csv 500000 ZADD board __rand_int__ member:__rand_int__)
load[redis-zrange]=$(loadavg)
zrange=$(redis_csv 200000 ZREVRANGE board 0 99 WITHSCORES)
rate[redis-zadd]=$(echo "$zadd" | awk -F'"' '{ printf "%.0f", $4 }')
p99[redis-zadd]=$(echo "$zadd" | awk -F'"' '{ print $14 }')
rate[redis-zrange]=$(echo "$zrange" | awk -F'"' '{ printf "%.0f", $4 }')
p99[redis-zrange]=$(echo "$zrange" | awk -F'"' '{ print $14 }')
echo "  ZADD ${rate[redis-zadd]} req/s, ZREVRANGE ${rate[redis-zrange]} req/s" >&2
stop_last

echo "== nginx static file" >&2
mkdir -p "$work/www" "$work/nginx"
cp "$work/top100-sqlite.json" "$work/www/top100.json"
chmod -R a+rX "$work/www"
wait_for_nginx() { for _ in $(seq 1 100); do curl -sf "http://127.0.0.1:$np/top100.json" >/dev/null && return 0; sleep 0.05; done; return 1; }
# A free port can be taken by another program before nginx binds it: try a few.
for _ in 1 2 3 4 5; do
  np=$(port)
  cat >"$work/nginx/nginx.conf" <<CONF
worker_processes auto;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $work/nginx; proxy_temp_path $work/nginx; fastcgi_temp_path $work/nginx;
  uwsgi_temp_path $work/nginx; scgi_temp_path $work/nginx;
  server { listen 127.0.0.1:$np; root $work/www; location / { default_type application/json; } }
}
CONF
  nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -e "$work/nginx/error.log" -g 'daemon off;' 2>>"$work/nginx/start.log" &
  pids+=($!)
  wait_for_nginx && break
  stop_last
done
run_wrk nginx "http://127.0.0.1:$np/top100.json"
stop_last

# Last: the attack's thousands of client ports would be in the way of services that bind later.
bench_under_attack "sqlite:$work/bench.db"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
size=$(stat -c %s "$work/top100-sqlite.json")
echo
echo "Server benchmark: $players players, wrk $wrk_threads threads / $connections connections / ${seconds}s on 127.0.0.1, $(nproc) cores"
echo "Bulk load: SQLite ${seeding[sqlite]} s, PostgreSQL ${seeding[postgres]} s (target <= 300 s each)"
row() { printf '%-40s %12s %10s %14s %14s %6s\n' "$@"; }
row "operation" "req/s" "p99 ms" "vs reference" "target" "load"
for engine in sqlite postgres; do
  name=$([[ $engine == sqlite ]] && echo SQLite || echo PostgreSQL)
  for place in 9 $((players / 2 - 1)) $((players - 1)); do
    row "around-me, place $((place + 1)), $name" "${rate[$engine-around-$place]}" "${p99[$engine-around-$place]}" "" "p99 <= 5" "${load[$engine-around-$place]}"
    row "own place, place $((place + 1)), $name" "${rate[$engine-own-$place]}" "${p99[$engine-own-$place]}" "" "p99 <= 5" "${load[$engine-own-$place]}"
  done
done
row "top-100 read, SQLite" "${rate[sqlite-read]}" "${p99[sqlite-read]}" "$(ratio "${rate[sqlite-read]}" "${rate[nginx]}") nginx" ">= 0.5 nginx" "${load[sqlite-read]}"
row "top-100 read, PostgreSQL" "${rate[postgres-read]}" "${p99[postgres-read]}" "$(ratio "${rate[postgres-read]}" "${rate[nginx]}") nginx" ">= 50000/s" "${load[postgres-read]}"
row "score post, SQLite" "${rate[sqlite-post]}" "${p99[sqlite-post]}" "$(ratio "${rate[sqlite-post]}" "${rate[redis-zadd]}") ZADD" ">= 0.5 ZADD" "${load[sqlite-post]}"
row "score post, PostgreSQL" "${rate[postgres-post]}" "${p99[postgres-post]}" "$(ratio "${rate[postgres-post]}" "${rate[redis-zadd]}") ZADD" "p99 <= 20" "${load[postgres-post]}"
row "top-100 read SQLite vs ZREVRANGE" "${rate[sqlite-read]}" "${p99[sqlite-read]}" "$(ratio "${rate[sqlite-read]}" "${rate[redis-zrange]}") ZREVRANGE" "" "${load[sqlite-read]}"
row "nginx static file ($size bytes)" "${rate[nginx]}" "${p99[nginx]}" "" "" "${load[nginx]}"
row "redis ZADD" "${rate[redis-zadd]}" "${p99[redis-zadd]}" "" "" "${load[redis-zadd]}"
row "redis ZREVRANGE 0 99 WITHSCORES" "${rate[redis-zrange]}" "${p99[redis-zrange]}" "" "" "${load[redis-zrange]}"
echo
echo "Checks: SQLite: ${check[sqlite]}"
echo "        PostgreSQL: ${check[postgres]}"
echo "Two instances on one PostgreSQL: a post on A is first on B at once: $([[ "$b_first" == 2147483000 ]] && echo yes || echo NO); same top-100 on A and B after the post: $same_after_post, after concurrent load: $same_at_end"
echo "  reads on B while A takes posts: ${rate[two-read-b]} req/s (p99 ${p99[two-read-b]} ms, load ${load[two-read-b]}); posts on A meanwhile: $two_post_rate req/s"
echo "Under attack (SQLite; another client, wrk 2 threads / 8 connections): ${attack[open]} descriptors open in the server"
echo "  health probes: ${rate[attack-health]} req/s, p99 ${p99[attack-health]} ms (target <= 50), load ${load[attack-health]}"
echo "  top-100 reads: ${rate[attack-read]} req/s, p99 ${p99[attack-read]} ms (target <= 50), load ${load[attack-read]}"
echo "  ${attack[hold]}"
echo "  header floods (100 MB, then 4 x 60 MB at once): ${attack[flood]} (target: within 50 MB)"
echo "  64 idle keep-alive connections: ${attack[idle-cpu]} % of a core (target ~0)"
