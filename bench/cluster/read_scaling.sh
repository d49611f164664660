#!/usr/bin/env bash
# Read scaling in the lab: top-100 and around-me reads (half each) from wrk inside the lab,
# first against one instance that reads only the primary, then through HAProxy against the two
# instances that read the synchronous replicas (--read-db), in the same lab run. Each host gets
# its own core of 0-7, as hosts of their own would have theirs: wrk 0-1, HAProxy and etcd 2,
# db1..db3 3-5, app1 6, app2 and the single instance 7. Last, the same hosts take score posts
# through HAProxy (each committed on the primary and applied on both synchronous standbys).
#   bench/cluster/read_scaling.sh    (as root; BENCH_SECONDS per measurement, 10)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
lab=$root/scripts/lab.sh
dir=${BOBBLEPIP_LAB_DIR:-/tmp/bobblepip-lab}
server=${BOBBLEPIP_SERVER:-$root/build/release/server/bobblepip-server}
seconds=${BENCH_SECONDS:-10}
work=$(mktemp -d "${TMPDIR:-/tmp}/bobblepip-read-scaling.XXXXXX")
single=
cleanup() {
  [[ -z $single ]] || kill "$single" 2>/dev/null || true
  "$lab" down >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

url=$("$lab" up | tail -n 1)
# 2,000 players with scores; the ticket of one in the middle for the reads, of 256 for the posts.
tickets=$(python3 - "$url" <<'PY'
import json, sys, urllib.request
from concurrent.futures import ThreadPoolExecutor
url = sys.argv[1]
def call(path, body, ticket=None):
    headers = {"Content-Type": "application/json", **({"Authorization": "Bearer " + ticket} if ticket else {})}
    request = urllib.request.Request(url + path, json.dumps(body).encode(), headers, method="POST")
    with urllib.request.urlopen(request, timeout=15) as answer:
        return json.load(answer)
def player(n):
    ticket = call("/v1/auth/custom-id", {"custom_id": f"reader-{n}", "create_account": True})["session_ticket"]
    call("/v1/players/me/statistics", {"statistics": [{"name": "Mobile_Ranking", "value": n * 7 % 100000}]}, ticket)
    return ticket
with ThreadPoolExecutor(32) as pool:
    tickets = list(pool.map(player, range(2000)))
print(tickets[1000], " ".join(tickets[:256]))
PY
)
ticket=${tickets%% *}
post_tickets=${tickets#* }
cat >"$work/reads.lua" <<LUA
local n = 0
request = function()
  n = n + 1
  local path = (n % 2 == 0) and "/v1/leaderboards/Mobile_Ranking?start=0&max=100"
    or "/v1/leaderboards/Mobile_Ranking/around-me?max=11"
  return wrk.format("GET", path, {["Authorization"] = "Bearer $ticket"})
end
LUA

# Every process of a host's namespace on the host's cores; processes it starts later inherit them.
pin_host() {
  local host=$1 cores=$2 pid
  for pid in $(ip netns pids "bpl-$host"); do taskset -a -p -c "$cores" "$pid" >/dev/null 2>&1 || true; done
}
pin_host lb 2
for member in e1 e2 e3; do pin_host "$member" 2; done
pin_host db1 3
pin_host db2 4
pin_host db3 5
pin_host app1 6
pin_host app2 7

# One instance on the primary alone, beside app2 in its namespace.
taskset -c 7 ip netns exec bpl-app2 env PGPASSFILE="$dir/secrets/pgpass-service" "$server" --listen 10.231.77.22:8090 \
  --data-dir "$work/single" --secret-file "$dir/secrets/server" --config "$root/deploy/lab/service.json" \
  --db "postgresql://bobblepip@10.231.77.5:5000/bobblepip?connect_timeout=2" --threads 64 --db-connections 24 \
  >"$work/single.log" 2>&1 &
single=$!
for _ in $(seq 1 100); do ip netns exec bpl-lb curl -sf -m 1 http://10.231.77.22:8090/healthz >/dev/null && break; sleep 0.2; done

# Posts to the sum statistic, each a write, spread over 256 players.
cat >"$work/posts.lua" <<LUA
local tickets = {}
for t in string.gmatch("$post_tickets", "%S+") do tickets[#tickets + 1] = t end
local n = 0
request = function()
  n = n + 1
  return wrk.format("POST", "/v1/players/me/statistics",
    {["Authorization"] = "Bearer " .. tickets[n % #tickets + 1], ["Content-Type"] = "application/json"},
    '{"statistics": [{"name": "Lab_Sum", "value": 1}]}')
end
LUA

measure() {
  taskset -c 0-1 ip netns exec bpl-lb wrk -t 2 -c 64 -d "${seconds}s" -s "${2:-$work/reads.lua}" "$1" |
    awk '/Requests\/sec/ {print $2}'
}
one=$(measure http://10.231.77.22:8090)
two=$(measure http://10.231.77.5:8080)
posts=$(measure http://10.231.77.5:8080 "$work/posts.lua")
echo "patronictl list:"; "$lab" status | tail -n 8
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "top-100 + around-me, one instance on the primary: $one req/s"
echo "top-100 + around-me, two instances reading two synchronous replicas, through HAProxy: $two req/s"
awk -v a="$one" -v b="$two" 'BEGIN { printf "scaling: %.2fx\n", b / a }'
echo "score posts through HAProxy to both instances (applied on both synchronous standbys): $posts req/s"
