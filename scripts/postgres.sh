#!/usr/bin/env bash
# A throw-away PostgreSQL 15 cluster for tests and benchmarks, on 127.0.0.1 and a free port,
# under a temporary directory.
#   eval "$(scripts/postgres.sh start)"   starts it and exports BOBBLEPIP_TEST_PG_URL and BOBBLEPIP_TEST_PG_DIR
#   scripts/postgres.sh stop [DIR]        stops it and removes its directory
#   scripts/postgres.sh restart [DIR]     restarts it (fast shutdown: every connection is closed)
#   eval "$(scripts/postgres.sh replica [DIR])"  adds a streaming replica of it, on a port of its
#                                         own, and exports BOBBLEPIP_TEST_PG_REPLICA_URL
#   scripts/postgres.sh port              prints a free port on 127.0.0.1 (for other throw-away services)
# As root the cluster runs as the `postgres` user (initdb refuses root).
set -euo pipefail

pg_bin=${PG_BIN:-/usr/lib/postgresql/15/bin}
database=bobblepip_test
role=bobblepip

as_owner() {
  if [[ $(id -u) -eq 0 ]]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

free_port() {
  local port
  for _ in $(seq 1 200); do
    port=$((20000 + RANDOM % 40000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return 0
    fi
  done
  echo "no free port found" >&2
  return 1
}

# Starts the cluster in DATA (its sockets beside it) on a free port with more OPTIONS, logging to
# LOG; prints the port. A port found free can be taken by someone else before the cluster binds
# it: others are tried.
start_on_free_port() {
  local data=$1 log=$2 options=$3 port attempt
  for attempt in 1 2 3 4 5; do
    port=$(free_port)
    if as_owner "$pg_bin/pg_ctl" -D "$data" -l "$log" -w -t 30 \
      -o "-c listen_addresses=127.0.0.1 -p $port -k $(dirname "$data") -c max_connections=400 $options" start >&2; then
      echo "$port"
      return 0
    fi
    grep -q "could not bind" "$log" && [[ $attempt -lt 5 ]] || { cat "$log" >&2; exit 1; }
    as_owner truncate -s 0 "$log"
  done
}

start() {
  [[ -x "$pg_bin/initdb" ]] || { echo "PostgreSQL 15 is not installed ($pg_bin); run scripts/deps.sh --test" >&2; exit 1; }
  local dir port
  dir=$(mktemp -d "${TMPDIR:-/tmp}/bobblepip-pg.XXXXXX")
  chmod 0755 "$dir"
  if [[ $(id -u) -eq 0 ]]; then chown postgres:postgres "$dir"; fi
  as_owner "$pg_bin/initdb" -D "$dir/data" -U "$role" -A trust -E UTF8 --locale=C.UTF-8 --no-sync >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log" >&2; exit 1; }
  port=$(start_on_free_port "$dir/data" "$dir/server.log" "-c shared_buffers=256MB")
  as_owner "$pg_bin/createdb" -h 127.0.0.1 -p "$port" -U "$role" "$database" >&2
  echo "export BOBBLEPIP_TEST_PG_URL=postgresql://$role@127.0.0.1:$port/$database"
  echo "export BOBBLEPIP_TEST_PG_DIR=$dir"
}

stop() {
  local dir
  dir=$(cluster_dir "${1:-}")
  if [[ -d $dir/replica ]]; then as_owner "$pg_bin/pg_ctl" -D "$dir/replica" -m fast -w stop >&2 || true; fi
  as_owner "$pg_bin/pg_ctl" -D "$dir/data" -m fast -w stop >&2 || true
  rm -rf "$dir"
}

cluster_dir() {
  local dir=${1:-${BOBBLEPIP_TEST_PG_DIR:-}}
  [[ -n "$dir" && -d "$dir/data" ]] || { echo "no cluster directory given (BOBBLEPIP_TEST_PG_DIR)" >&2; exit 1; }
  echo "$dir"
}

restart() {
  local dir
  dir=$(cluster_dir "${1:-}")
  as_owner "$pg_bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -m fast -w -t 30 -s restart >&2
}

# A hot standby streaming from the cluster, started from a base backup of it.
replica() {
  local dir port primary_port
  dir=$(cluster_dir "${1:-}")
  primary_port=$(sed -n 4p "$dir/data/postmaster.pid")
  if [[ -f $dir/replica/postmaster.pid ]]; then as_owner "$pg_bin/pg_ctl" -D "$dir/replica" -m fast -w stop >&2; fi
  rm -rf "$dir/replica"
  # A slot keeps the WAL the replica has not received yet, however long it was cut off.
  as_owner "$pg_bin/psql" -X -q -h 127.0.0.1 -p "$primary_port" -U "$role" -d "$database" -c \
    "SELECT pg_drop_replication_slot(slot_name) FROM pg_replication_slots WHERE slot_name = 'test_replica'" >&2
  as_owner "$pg_bin/pg_basebackup" -h 127.0.0.1 -p "$primary_port" -U "$role" -D "$dir/replica" -R -X stream \
    -C -S test_replica --checkpoint=fast >&2
  port=$(start_on_free_port "$dir/replica" "$dir/replica.log" "-c hot_standby=on")
  echo "export BOBBLEPIP_TEST_PG_REPLICA_URL=postgresql://$role@127.0.0.1:$port/$database"
}

case "${1:-}" in
  start) start ;;
  stop) shift; stop "$@" ;;
  restart) shift; restart "$@" ;;
  replica) shift; replica "$@" ;;
  port) free_port ;;
  *) echo "usage: $0 start | stop [DIR] | restart [DIR] | replica [DIR] | port" >&2; exit 2 ;;
esac
