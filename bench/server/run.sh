#!/usr/bin/env bash
# Server benchmark on loopback: bulk-loads 10,000,000 players with random scores, then measures
# with wrk (64 connections) on SQLite and on PostgreSQL: around-me and the player's own place
# for the 10th, the middle and the last player, the top-100 read and score posts. Each of our
# figures is taken in short runs interleaved with its anchor on the same pinned cores, a few
# rounds: redis (ZREVRANK and ZREVRANGE in one script for around-me, ZREVRANK for the own place,
# ZADD with `appendfsync always`, `everysec` and without persistence for posts) and nginx
# serving the same bytes as our top-100 answer. Then two server instances on one PostgreSQL;
# finally the SQLite server under attack (1,000 slowloris and 10,000 idle connections while
# another client reads; header floods against its memory; 64 idle keep-alive connections
# against its CPU). Every row prints the load average and the CPU time a request of the
# service and of its anchor (utime + stime from /proc, PostgreSQL's own processes apart).
# A missing anchor fails the run. Every service listens on 127.0.0.1 only; every run is
# bounded in time. Not part of CI.
#   BUILD_DIR (build/release)  BENCH_PLAYERS (10000000)  BENCH_SECONDS (5 a run)  BENCH_ROUNDS (3)
#   BENCH_SERVER_CORES (2-5): the server, PostgreSQL (when the bench starts it), redis and nginx
#   BENCH_CLIENT_CORES (6-11): wrk and redis-benchmark
#   BENCH_QUICK=1: 1,000,000 players, 2 rounds of 3 s, no attack, unless those are given
#   BENCH_IO_THREADS (half the server cores, rounded up): the server's --io-threads
#   BENCH_PARTS=posts: only the SQLite score posts beside redis (to compare them at several core counts)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build/release}
quick=${BENCH_QUICK:-0}
parts=${BENCH_PARTS:-all}
[[ "$parts" == all || "$parts" == posts ]] || { echo "BENCH_PARTS is all or posts, not $parts" >&2; exit 2; }
if [[ "$quick" == 1 ]]; then
  players=${BENCH_PLAYERS:-1000000}
  seconds=${BENCH_SECONDS:-3}
  rounds=${BENCH_ROUNDS:-2}
else
  players=${BENCH_PLAYERS:-10000000}
  seconds=${BENCH_SECONDS:-5}
  rounds=${BENCH_ROUNDS:-3}
fi
server_cores=${BENCH_SERVER_CORES:-2-5}
client_cores=${BENCH_CLIENT_CORES:-6-11}
server_core_count=$(taskset -c "$server_cores" nproc)
io_threads=${BENCH_IO_THREADS:-$(((server_core_count + 1) / 2))}
connections=64
wrk_threads=8
board="/v1/leaderboards/Mobile_Ranking?start=0&max=100"
hz=$(getconf CLK_TCK)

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
for tool in wrk redis-server redis-cli redis-benchmark nginx taskset; do
  command -v "$tool" >/dev/null || { echo "ANCHOR MISSING: $tool is not installed" >&2; exit 1; }
done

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

# A failed anchor makes every ratio meaningless: stop the whole run, loudly.
anchor_failed() {
  echo "ANCHOR FAILED: $*" >&2
  exit 1
}

head -c 32 /dev/urandom | base64 | tr -d '\n=+/' >"$work/secret"
chmod 0600 "$work/secret"
# The load comes from one address and a few players, far past the default rate limits.
echo '{"rate_limit": {"accounts_per_client_per_minute": 0, "per_client_per_minute": 0, "per_player_per_minute": 0}}' \
  >"$work/settings.json"

port() { scripts/postgres.sh port; }

# wait_healthy PORT [PID]: ready, or gone (PID ended) or 10 s passed.
wait_healthy() {
  for _ in $(seq 1 200); do
    curl -sf "http://127.0.0.1:$1/healthz" >/dev/null && return 0
    [[ -z "${2:-}" ]] || kill -0 "$2" 2>/dev/null || break
    sleep 0.05
  done
  echo "service on port $1 did not start" >&2
  return 1
}

# start_server NAME DB [FLAGS...]: a server in the background on the server cores, its log in the
# work dir; its pid in server_pid, its port in server_port. A free port can be taken by another
# program before the server binds it: then another port.
start_server() {
  local attempt
  for attempt in 1 2 3 4 5; do
    server_port=$(port)
    taskset -c "$server_cores" "$server_bin" --listen "127.0.0.1:$server_port" --db "$2" --data-dir "$work/$1" \
      --secret-file "$work/secret" --config "$work/settings.json" --threads 96 --db-connections 64 \
      --io-threads "$io_threads" "${@:3}" >"$work/$1.log" 2>&1 &
    server_pid=$!
    pids+=("$server_pid")
    wait_healthy "$server_port" "$server_pid" && return 0
    stop_last
    grep -q "Address already in use" "$work/$1.log" && [[ $attempt -lt 5 ]] || { tail -20 "$work/$1.log" >&2; return 1; }
  done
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

# CPU ticks (utime + stime, every thread) of a process and its descendants, with the reaped
# children of the root (a PostgreSQL backend that ended during the run).
process_ticks() {
  local own
  own=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | awk '{ print $12 + $13 }')
  echo "${own:-0}"
  local child
  for child in $(cat /proc/"$1"/task/*/children 2>/dev/null); do process_ticks "$child"; done
}
tree_ticks() {
  [[ -n "$1" ]] || { echo 0; return; }
  local reaped
  reaped=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | awk '{ print $14 + $15 }')
  { process_ticks "$1"; echo "${reaped:-0}"; } | awk '{ t += $1 } END { print t + 0 }'
}
# micros_per REQUESTS TICKS
micros_per() { awk -v n="$1" -v t="$2" -v hz="$hz" 'BEGIN { if (n > 0) printf "%.0f", t / hz * 1e6 / n; else print "-" }'; }

# PostgreSQL's postmaster when the engine under test is PostgreSQL (its CPU is reported apart).
db_pid=""
declare -A rate p99 load cpu db_cpu
# run_wrk KEY PID URL [wrk options...] [-- script arguments...]: records requests/s, p99 in ms,
# the load average when it started and the CPU time a request of PID (and of PostgreSQL).
run_wrk() {
  local key=$1 pid=$2 url=$3
  shift 3
  load[$key]=$(loadavg)
  local options=()
  while [[ $# -gt 0 && "$1" != "--" ]]; do options+=("$1"); shift; done
  local before db_before out db=""
  # PostgreSQL works for our server, not for an anchor.
  [[ "$pid" != "$server_pid" ]] || db=$db_pid
  before=$(tree_ticks "$pid")
  db_before=$(tree_ticks "$db")
  out=$(taskset -c "$client_cores" wrk -t"$wrk_threads" -c"$connections" -d"${seconds}s" --latency "${options[@]}" "$url" "$@")
  local requests
  requests=$(echo "$out" | awk '/requests in/ { print $1 }')
  cpu[$key]=$(micros_per "$requests" $(($(tree_ticks "$pid") - before)))
  db_cpu[$key]=$([[ -n "$db" ]] && micros_per "$requests" $(($(tree_ticks "$db") - db_before)) || echo "")
  echo "$out" >"$work/wrk-$key.txt"
  rate[$key]=$(echo "$out" | awk '/Requests\/sec/ { printf "%.0f", $2 }')
  p99[$key]=$(to_ms "$(echo "$out" | awk '$1 == "99%" { print $2 }')")
  local errors
  errors=$(echo "$out" | awk '/Non-2xx/ { print $5 } /Socket errors/ { print $0 }')
  echo "  $key: ${rate[$key]} req/s, p99 ${p99[$key]} ms, ${cpu[$key]} µs CPU a request${db_cpu[$key]:+ (PostgreSQL ${db_cpu[$key]})}, load ${load[$key]} ${errors:+(errors: $errors)}" >&2
}

# Redis anchors: one without persistence, one with an append-only file whose fsync policy is
# switched between runs; both filled as large as our boards. Pinned to one server core.
redis_core=$(taskset -c "$server_cores" bash -c 'grep Cpus_allowed_list /proc/self/status' | awk '{ print $2 }' | cut -d, -f1 | cut -d- -f1)
declare -A redis_port redis_pid redis_requests
# A free port can be taken by another program before redis binds it: then another port.
start_redis() {
  local name=$1 p attempt
  mkdir -p "$work/redis-$name"
  for attempt in 1 2 3 4 5; do
    p=$(port)
    taskset -c "$redis_core" redis-server --bind 127.0.0.1 --port "$p" --dir "$work/redis-$name" --save "" \
      --appendonly no --daemonize no >"$work/redis-$name.log" 2>&1 &
    pids+=($!)
    redis_pid[$name]=$!
    redis_port[$name]=$p
    # Ours answers, not another program that holds the port.
    for _ in $(seq 1 100); do
      kill -0 "${redis_pid[$name]}" 2>/dev/null || break
      redis-cli -p "$p" ping >/dev/null 2>&1 && break
      sleep 0.05
    done
    kill -0 "${redis_pid[$name]}" 2>/dev/null && redis-cli -p "$p" ping >/dev/null 2>&1 && break
    stop_last
    grep -q "Address already in use" "$work/redis-$name.log" && [[ $attempt -lt 5 ]] ||
      anchor_failed "redis $name did not start: $(tail -3 "$work/redis-$name.log")"
  done
  # Pipelined, so it is quick.
  taskset -c "$client_cores" redis-benchmark -h 127.0.0.1 -p "$p" -c 50 -P 32 -n "$players" -r "$players" -q \
    ZADD board __rand_int__ member:__rand_int__ >/dev/null
}
redis_aof_on() {
  local p=${redis_port[aof]}
  redis-cli -p "$p" config set appendonly yes >/dev/null
  for _ in $(seq 1 600); do
    redis-cli -p "$p" info persistence | grep -q '^aof_rewrite_in_progress:0' &&
      ! redis-cli -p "$p" info persistence | grep -q '^aof_rewrite_scheduled:1' && return 0
    sleep 0.1
  done
  anchor_failed "redis did not finish writing its append-only file"
}
# run_redis KEY NAME COMMAND...: one run of redis-benchmark against redis NAME, sized from the
# previous run of the same command to last about a run's seconds (bounded by a timeout).
run_redis() {
  local key=$1 name=$2
  shift 2
  local kind=${key%%#*}
  local n=${redis_requests[$kind]:-20000}
  load[$key]=$(loadavg)
  local before out
  before=$(tree_ticks "${redis_pid[$name]}")
  out=$(timeout $((seconds * 6 + 10)) taskset -c "$client_cores" redis-benchmark -h 127.0.0.1 -p "${redis_port[$name]}" \
    -c "$connections" -n "$n" -r "$players" --csv "$@" | tail -1) || anchor_failed "redis-benchmark $* on redis $name"
  rate[$key]=$(echo "$out" | awk -F'"' '{ printf "%.0f", $4 }')
  p99[$key]=$(echo "$out" | awk -F'"' '{ print $14 }')
  [[ "${rate[$key]:-0}" -gt 0 ]] || anchor_failed "redis-benchmark $* on redis $name gave no rate: $out"
  cpu[$key]=$(micros_per "$n" $(($(tree_ticks "${redis_pid[$name]}") - before)))
  redis_requests[$kind]=$(awk -v r="${rate[$key]}" -v s="$seconds" 'BEGIN { n = int(r * s); if (n < 1000) n = 1000; if (n > 5000000) n = 5000000; print n }')
  echo "  $key: ${rate[$key]} req/s, p99 ${p99[$key]} ms, ${cpu[$key]} µs CPU a request, load ${load[$key]}" >&2
}
# A warm-up run that sizes the measured ones.
size_redis() { run_redis "$1#size" "${@:2}" 2>/dev/null; }

start_redis memory
start_redis aof
redis_aof_on

# nginx serving our top-100 answers as files, as many workers as server cores.
mkdir -p "$work/www" "$work/nginx"
echo '{}' >"$work/www/probe.json"
chmod -R a+rX "$work/www"
nginx_pid=""
for _ in 1 2 3 4 5; do
  np=$(port)
  cat >"$work/nginx/nginx.conf" <<CONF
worker_processes $server_core_count;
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
  taskset -c "$server_cores" nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -e "$work/nginx/error.log" -g 'daemon off;' 2>>"$work/nginx/start.log" &
  nginx_pid=$!
  pids+=("$nginx_pid")
  for _ in $(seq 1 100); do curl -sf "http://127.0.0.1:$np/probe.json" >/dev/null && break; sleep 0.05; done
  curl -sf "http://127.0.0.1:$np/probe.json" >/dev/null && break
  stop_last
  nginx_pid=""
done
[[ -n "$nginx_pid" ]] || anchor_failed "nginx did not start: $(tail -3 "$work/nginx/start.log" "$work/nginx/error.log")"

# Summary rows, one per round: ours beside its anchor of the same round.
summary=()
row() { printf '%-34s %5s %9s %8s %7s %7s  %-18s %9s %8s %7s %8s %6s\n' "$@"; }
# compare OPERATION KEY ANCHOR_LABEL ANCHOR_KEY RATIO_KIND: ratio of rates ("rate") or of p99 ("p99").
compare() {
  local ratio
  if [[ $5 == rate ]]; then
    ratio=$(awk -v a="${rate[$2]}" -v b="${rate[$4]}" 'BEGIN { if (b > 0) printf "%.2f x", a / b; else print "-" }')
  else
    ratio=$(awk -v a="${p99[$2]}" -v b="${p99[$4]}" 'BEGIN { if (b > 0) printf "%.1f x p99", a / b; else print "-" }')
  fi
  summary+=("$(row "$1" "${2##*#}" "${rate[$2]}" "${p99[$2]}" "${cpu[$2]}" "${db_cpu[$2]:--}" "$3" "${rate[$4]}" "${p99[$4]}" "${cpu[$4]}" "$ratio" "${load[$2]}")")
}
# interleave OPERATION KEY OURS RATIO_KIND [ANCHOR_LABEL ANCHOR_FUNCTION]...: `rounds` rounds,
# each our run then every anchor's run, on the same cores, one summary row per anchor and round.
interleave() {
  local operation=$1 key=$2 ours=$3 kind=$4
  shift 4
  local r i
  for ((r = 1; r <= rounds; r++)); do
    "$ours" "$key#$r"
    for ((i = 1; i < $#; i += 2)); do
      local label=${!i} next=$((i + 1))
      "${!next}" "$label#$r"
      compare "$operation" "$key#$r" "$label" "$label#$r" "$kind"
    done
  done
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

# The redis member at the same 0-based place (random members collide, so the board may be shorter).
redis_member_at() {
  local last=$(($(redis-cli -p "${redis_port[memory]}" zcard board) - 1))
  local at=$(($1 < last ? $1 : last))
  redis-cli -p "${redis_port[memory]}" zrevrange board "$at" "$at" | head -1
}
around_script="local r = redis.call('ZREVRANK', KEYS[1], ARGV[1]) return redis.call('ZREVRANGE', KEYS[1], math.max(r - 5, 0), r + 5, 'WITHSCORES')"

# Our runs and their anchors (the key names the run; the globals name what is measured).
ours_around() { run_wrk "$1" "$server_pid" "http://127.0.0.1:$p/v1/leaderboards/Mobile_Ranking/around-me?max=11" -H "Authorization: Bearer $ticket"; }
ours_own() { run_wrk "$1" "$server_pid" "http://127.0.0.1:$p/v1/leaderboards/Mobile_Ranking/around-me?max=1" -H "Authorization: Bearer $ticket"; }
ours_read() { run_wrk "$1" "$server_pid" "http://127.0.0.1:$p$board" -H "Authorization: Bearer $reader"; }
ours_post() { run_wrk "$1" "$server_pid" "http://127.0.0.1:$p/v1/players/me/statistics" -s bench/server/post.lua -- "$wrk_threads" "${tickets[@]}"; }
redis_around() { run_redis "$1" memory EVAL "$around_script" 1 board "$member"; }
redis_own() { run_redis "$1" memory ZREVRANK board "$member"; }
redis_zadd_memory() { run_redis "$1" memory ZADD board __rand_int__ member:__rand_int__; }
redis_zadd_always() {
  redis-cli -p "${redis_port[aof]}" config set appendfsync always >/dev/null
  run_redis "$1" aof ZADD board __rand_int__ member:__rand_int__
}
redis_zadd_everysec() {
  redis-cli -p "${redis_port[aof]}" config set appendfsync everysec >/dev/null
  run_redis "$1" aof ZADD board __rand_int__ member:__rand_int__
}
nginx_read() { run_wrk "$1" "$nginx_pid" "http://127.0.0.1:$np/top100-$engine.json"; }

declare -A seeding check
# bench_engine KEY DB_URL TOP100_SQL_RUNNER: read and post runs on one engine, with checks.
bench_engine() {
  engine=$1
  local db=$2 query=$3
  echo "== $engine: bulk-loading $players players" >&2
  local started=$SECONDS
  "$seed_bin" --db "$db" --secret-file "$work/secret" --players "$players" >&2
  seeding[$engine]=$((SECONDS - started))
  start_server "$engine" "$db"
  p=$server_port
  reader=$(login "$p" "seed-1")
  size_redis redis-around memory EVAL "$around_script" 1 board "$(redis_member_at 9)"
  size_redis redis-own memory ZREVRANK board "$(redis_member_at 9)"
  # Around-me and the own place (around-me with max=1) cost the same wherever the caller is.
  local place label at
  local places=(9 $((players / 2 - 1)) $((players - 1)))
  [[ "$parts" == all ]] || places=()
  for place in "${places[@]}"; do
    at=$(seeded_at "$p" "$place" "$reader")
    label="place $((place + 1))"
    ticket=$(login "$p" "$at")
    member=$(redis_member_at "$place")
    echo "== $engine: around-me and own place of the player at $label ($at)" >&2
    interleave "around-me, $label, $engine" "$engine-around-$place" ours_around p99 redis-around redis_around
    interleave "own place, $label, $engine" "$engine-own-$place" ours_own p99 redis-own redis_own
    local mine
    mine=$(curl -sf "http://127.0.0.1:$p/v1/leaderboards/Mobile_Ranking/around-me?max=1" -H "Authorization: Bearer $ticket" | jq '.entries[0].position')
    [[ "$mine" == "$place" ]] || echo "  WRONG PLACE: expected $place, got $mine" >&2
  done
  if [[ "$parts" == all ]]; then
    echo "== $engine: top-100 read" >&2
    curl -sf "http://127.0.0.1:$p$board" -H "Authorization: Bearer $reader" >"$work/www/top100-$engine.json"
    chmod a+r "$work/www/top100-$engine.json"
    interleave "top-100 read, $engine" "$engine-read" ours_read rate nginx nginx_read
  fi

  tickets=()
  for i in $(seq 1 $connections); do tickets+=("$(login "$p" "bench-poster-$i")"); done
  local climber
  climber=$(login "$p" "bench-climber")
  echo "== $engine: score posts (and a climber entering the top 100, and order checks)" >&2
  (
    value=2000000000
    violations=0
    end=$((SECONDS + rounds * seconds * 4))
    while [[ $SECONDS -lt $end ]]; do
      post_score "$p" "$climber" "$value" || true
      value=$((value + 1))
      found=$(order_violations "$p" "$reader") || found=0
      violations=$((violations + ${found:-0}))
      sleep 0.05
    done
    echo "$violations" >"$work/violations-$engine"
  ) &
  local checker=$!
  redis-cli -p "${redis_port[aof]}" config set appendfsync always >/dev/null
  size_redis redis-always aof ZADD board __rand_int__ member:__rand_int__
  redis-cli -p "${redis_port[aof]}" config set appendfsync everysec >/dev/null
  size_redis redis-everysec aof ZADD board __rand_int__ member:__rand_int__
  size_redis redis-memory memory ZADD board __rand_int__ member:__rand_int__
  interleave "score post, $engine" "$engine-post" ours_post rate \
    redis-always redis_zadd_always redis-everysec redis_zadd_everysec redis-memory redis_zadd_memory
  wait "$checker"
  local api db_rows
  api=$(curl -sf "http://127.0.0.1:$p$board" -H "Authorization: Bearer $reader" | jq -r '.entries[].player_id')
  db_rows=$($query)
  check[$engine]="order violations during posts: $(cat "$work/violations-$engine"); top-100 equals the database: $([[ "$api" == "$db_rows" ]] && echo yes || echo NO)"
  echo "  ${check[$engine]}" >&2
  stop_last
}

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

# The SQLite server while hostile clients hold connections, flood headers or sit idle.
declare -A attack
bench_under_attack() {
  local db=$1 p reader pid
  start_server attack "$db" --max-connections 12000
  p=$server_port
  pid=$server_pid
  reader=$(login "$p" "seed-2")
  echo "== under attack: 1,000 slowloris and 10,000 idle connections" >&2
  "$attack_bin" --port "$p" --slowloris 1000 --idle 10000 --drip 1 --seconds $((2 * seconds + 6)) >"$work/attack-hold.txt" &
  local holder=$!
  sleep 4
  attack[open]=$(curl -sf "http://127.0.0.1:$p/healthz" >/dev/null && ls "/proc/$pid/fd" | wc -l)
  run_wrk attack-health "$pid" "http://127.0.0.1:$p/healthz" -t2 -c8
  run_wrk attack-read "$pid" "http://127.0.0.1:$p$board" -t2 -c8 -H "Authorization: Bearer $reader"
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
  before=$(tree_ticks "$pid")
  sleep 10
  after=$(tree_ticks "$pid")
  wait "$idler"
  attack[idle-cpu]=$(awk -v t=$((after - before)) -v hz="$hz" 'BEGIN { printf "%.2f", 100 * t / hz / 10 }')
  echo "  CPU while 64 keep-alive connections idle: ${attack[idle-cpu]} % of a core" >&2
  stop_last
}

top100_sql="SELECT p.public_id FROM statistic_values s JOIN players p ON p.id = s.player_id WHERE s.statistic = 'Mobile_Ranking' ORDER BY s.value DESC, s.reached_seq ASC LIMIT 100"
sqlite_top100() { sqlite3 "$work/bench.db" "$top100_sql"; }
bench_engine sqlite "sqlite:$work/bench.db" sqlite_top100

if [[ "$parts" == all ]]; then
  if [[ -z "${BOBBLEPIP_TEST_PG_URL:-}" ]]; then
    eval "$(scripts/postgres.sh start)"
    own_pg=1
    # A cluster of our own runs on the server cores too (its backends inherit the affinity).
    taskset -a -cp "$server_cores" "$(head -1 "$BOBBLEPIP_TEST_PG_DIR/data/postmaster.pid")" >/dev/null
  fi
  db_pid=$(head -1 "$BOBBLEPIP_TEST_PG_DIR/data/postmaster.pid" 2>/dev/null || true)
  [[ -d "/proc/${db_pid:-none}" ]] || db_pid=""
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
  start_server pg-a "$pg_url"
  pa=$server_port
  start_server pg-b "$pg_url"
  pb=$server_port
  pid_b=$server_pid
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
  taskset -c "$client_cores" wrk -t4 -c32 -d"${seconds}s" -s bench/server/post.lua "http://127.0.0.1:$pa/v1/players/me/statistics" -- 4 "${tickets[@]}" >"$work/wrk-two-post.txt" &
  wrk_post=$!
  run_wrk two-read-b "$pid_b" "http://127.0.0.1:$pb$board" -H "Authorization: Bearer $tb"
  wait "$wrk_post"
  two_post_rate=$(awk '/Requests\/sec/ { printf "%.0f", $2 }' "$work/wrk-two-post.txt")
  same_at_end=$(
    [[ "$(curl -sf "http://127.0.0.1:$pa$board" -H "Authorization: Bearer $ta")" == "$(curl -sf "http://127.0.0.1:$pb$board" -H "Authorization: Bearer $tb")" ]] && echo yes || echo NO
  )
  stop_last
  stop_last
  db_pid=""

  # Last: the attack's thousands of client ports would be in the way of services that bind later.
  if [[ "$quick" != 1 ]]; then bench_under_attack "sqlite:$work/bench.db"; fi
fi

echo
echo "Server benchmark: $players players, wrk $wrk_threads threads / $connections connections on 127.0.0.1, $(nproc) cores"
echo "  $rounds rounds of ${seconds} s per run, ours then each anchor; server, PostgreSQL, redis and nginx on cores $server_cores ($io_threads I/O threads), clients on $client_cores"
echo "Bulk load: SQLite ${seeding[sqlite]} s, PostgreSQL ${seeding[postgres]:--} s (target <= 300 s each)"
echo "CPU: µs a request (utime + stime); 'of it PG' is PostgreSQL's own processes; load is the 1-minute load average"
row "operation" "round" "req/s" "p99 ms" "CPU µs" "of it PG" "anchor" "req/s" "p99 ms" "CPU µs" "ours/it" "load"
printf '%s\n' "${summary[@]}"
echo
echo "Checks: SQLite: ${check[sqlite]}"
[[ "$parts" == all ]] || exit 0
echo "        PostgreSQL: ${check[postgres]}"
echo "Two instances on one PostgreSQL: a post on A is first on B at once: $([[ "$b_first" == 2147483000 ]] && echo yes || echo NO); same top-100 on A and B after the post: $same_after_post, after concurrent load: $same_at_end"
echo "  reads on B while A takes posts: ${rate[two-read-b]} req/s (p99 ${p99[two-read-b]} ms, load ${load[two-read-b]}); posts on A meanwhile: $two_post_rate req/s"
if [[ "$quick" != 1 ]]; then
  echo "Under attack (SQLite; another client, wrk 2 threads / 8 connections): ${attack[open]} descriptors open in the server"
  echo "  health probes: ${rate[attack-health]} req/s, p99 ${p99[attack-health]} ms (target <= 50), load ${load[attack-health]}"
  echo "  top-100 reads: ${rate[attack-read]} req/s, p99 ${p99[attack-read]} ms (target <= 50), load ${load[attack-read]}"
  echo "  ${attack[hold]}"
  echo "  header floods (100 MB, then 4 x 60 MB at once): ${attack[flood]} (target: within 50 MB)"
  echo "  64 idle keep-alive connections: ${attack[idle-cpu]} % of a core (target ~0)"
fi
