#!/usr/bin/env bash
# Kills a self-playing headless game with SIGKILL while it writes, then checks that the save
# file is intact and still holds what had been written.
set -euo pipefail
source "$(dirname "$0")/common.sh"
game=$1
data=$(mktemp -d)
pid=
trap 'if [[ -n "$pid" ]]; then kill -9 "$pid" 2>/dev/null || true; fi; rm -rf "$data"' EXIT

for round in 1 2 3; do
  before=$(saved_value "$data/save.db" tryCount); before=${before:-0}
  "$game" --headless --autoplay --seed "$round" --data-dir "$data" >/dev/null 2>&1 &
  pid=$!
  games_written() { (( $(saved_value "$data/save.db" tryCount || true) + 0 >= before + 3 )); }
  wait_until 60 games_written || fail "round $round: the game wrote no games"
  seen=$(saved_value "$data/save.db" tryCount)
  kill -9 "$pid"; wait "$pid" 2>/dev/null || true
  [[ "$(sqlite3 "$data/save.db" 'pragma integrity_check')" == ok ]] || fail "round $round: integrity check"
  after=$(saved_value "$data/save.db" tryCount)
  (( after >= seen )) || fail "round $round: tryCount went back from $seen to $after"
done
echo "ok: three kills, save intact"
