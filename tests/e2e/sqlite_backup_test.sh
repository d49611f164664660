#!/usr/bin/env bash
# `bobblepip-server backup --to FILE` while writers keep posting: the copy is whole, every
# balance in it equals its ledger, it holds every change acknowledged before the backup began,
# and a server started on it (the documented restore) serves those players.
set -euo pipefail
server=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
work=$(mktemp -d)
spid=
writers=
cleanup() {
  [[ -z $writers ]] || kill "$writers" 2>/dev/null || true
  [[ -z $spid ]] || kill "$spid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export BOBBLEPIP_SECRET=backup-test-secret-0123456789abcdef0123456789abcdef
start_server "$work"

# Eight writers, each adding 1 coin at a time for at most 8 seconds, logging each acknowledged add.
python3 - "$url" "$work" <<'PY' &
import json, sys, threading, time, urllib.request
url, work = sys.argv[1], sys.argv[2]
def call(path, body, ticket=None):
    headers = {"Content-Type": "application/json"}
    if ticket: headers["Authorization"] = "Bearer " + ticket
    request = urllib.request.Request(url + path, json.dumps(body).encode(), headers, method="POST")
    with urllib.request.urlopen(request, timeout=10) as answer:
        return json.load(answer)
def writer(n):
    login = call("/v1/auth/custom-id", {"custom_id": f"saver-{n}", "create_account": True})
    with open(f"{work}/acked-{n}", "w") as log:
        log.write(login["player_id"] + "\n"); log.flush()
        end = time.time() + 8
        while time.time() < end and not __import__("os").path.exists(f"{work}/stop"):
            call("/v1/players/me/currency/GG/add", {"amount": 1}, login["session_ticket"])
            log.write(f"{time.time()}\n"); log.flush()
threads = [threading.Thread(target=writer, args=(n,)) for n in range(8)]
for t in threads: t.start()
for t in threads: t.join()
PY
writers=$!
wait_until 10 test -s "$work/acked-7" || fail "the writers did not start"
sleep 1
began=$(date +%s.%N)
"$server" backup --data-dir "$work/server" --to "$work/copy.db" >"$work/backup.log" 2>&1 || fail "backup failed: $(cat "$work/backup.log")"
touch "$work/stop"
wait "$writers"
writers=

[[ $(sqlite3 "$work/copy.db" "PRAGMA integrity_check") == ok ]] || fail "the copy is not whole"
off=$(sqlite3 "$work/copy.db" "SELECT count(*) FROM balances b WHERE balance <> (SELECT coalesce(sum(change), 0) FROM currency_ledger l WHERE l.player_id = b.player_id AND l.currency = b.currency)")
[[ $off == 0 ]] || fail "$off balances in the copy differ from their ledgers"
for n in $(seq 0 7); do
  player=$(head -n 1 "$work/acked-$n")
  before=$(tail -n +2 "$work/acked-$n" | awk -v t="$began" '$1 < t' | wc -l)
  copied=$(sqlite3 "$work/copy.db" "SELECT coalesce((SELECT balance FROM balances b JOIN players p ON p.id = b.player_id WHERE p.public_id = '$player'), 0)")
  ((copied >= before)) || fail "writer $n: $before adds acknowledged before the backup, $copied in the copy"
done

# The restore: stop the server, put the copy in place of the database, start again.
kill "$spid"
wait "$spid" || true
spid=
rm -f "$work/server/bobblepip.db-wal" "$work/server/bobblepip.db-shm"
cp "$work/copy.db" "$work/server/bobblepip.db"
start_server "$work"
balance=$(python3 - "$url" <<'PY'
import json, sys, urllib.request
url = sys.argv[1]
def call(path, body=None, ticket=None):
    headers = {"Content-Type": "application/json"}
    if ticket: headers["Authorization"] = "Bearer " + ticket
    request = urllib.request.Request(url + path, json.dumps(body).encode() if body else None, headers,
                                     method="POST" if body else "GET")
    with urllib.request.urlopen(request, timeout=10) as answer:
        return json.load(answer)
ticket = call("/v1/auth/custom-id", {"custom_id": "saver-0", "create_account": False})["session_ticket"]
print(call("/v1/players/me/inventory", ticket=ticket)["virtual_currency"]["GG"])
PY
)
[[ $balance == $(sqlite3 "$work/copy.db" "SELECT balance FROM balances b JOIN players p ON p.id = b.player_id WHERE p.public_id = '$(head -n 1 "$work/acked-0")'") ]] ||
  fail "the restored server does not serve the copied balance"
echo "backup under live writes: whole, ledgers equal, $(wc -l <"$work/acked-0") acknowledged adds of writer 0, restored server serves $balance"
