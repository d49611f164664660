#!/usr/bin/env bash
# The desktop game embeds the service on SQLite: it loads neither the PostgreSQL client nor the
# Prometheus library. The server binary loads both, which shows the check can see them.
#   game_links_test.sh GAME SERVER
set -euo pipefail
game=$1
server=$2

loads() {  # loads BINARY LIBRARY: the dynamic loader maps LIBRARY (a file-name prefix) for BINARY
  ldd "$1" | awk '{print $1}' | grep -q "^$2"
}

status=0
for library in libpq.so libprometheus-cpp-; do
  if loads "$game" "$library"; then
    echo "FAIL: $(basename "$game") loads $library"
    status=1
  fi
  if ! loads "$server" "$library"; then
    echo "FAIL: $(basename "$server") does not load $library, so the check sees nothing"
    status=1
  fi
done
(( status == 0 )) && echo "ok: the game loads neither libpq nor prometheus-cpp; the server loads both"
exit "$status"
