#!/usr/bin/env bash
# The service on a replicated PostgreSQL cluster, all on this machine: every host a network
# namespace on one bridge (itself in a namespace of its own), so no traffic leaves the lab.
#   three etcd members (bpl-e1..3), three PostgreSQL 15 nodes under Patroni (bpl-db1..3),
#   two bobblepip-server instances (bpl-app1..2), and HAProxy on bpl-lb, which serves the
#   instances and routes to PostgreSQL's primary and replicas; a second HAProxy forwards the
#   machine's loopback port into bpl-lb. The machine's own namespace is kept from sending to
#   the lab's subnet (nftables), so a socket opened in the wrong namespace reaches nothing.
#
#   scripts/lab.sh up                    starts everything; the last line is the service's URL
#   scripts/lab.sh down                  stops everything, leaves no process, namespace or mount
#   scripts/lab.sh status                addresses, patronictl list, where the logs are
#   scripts/lab.sh kill-leader           kill -9 of the leader's Patroni and postmaster, held down
#                                        past the leader key's ttl: a replica takes over (a failover)
#   scripts/lab.sh kill-leader-postmaster  kill -9 of the postmaster: Patroni restarts it in place
#   scripts/lab.sh kill-leader-patroni   kill -9 of Patroni alone
#   scripts/lab.sh partition-leader      cuts the leader off from every other host (nftables)
#   scripts/lab.sh partition-etcd [N]    cuts etcd member N (1) off
#   scripts/lab.sh slow-link [NODE] [MS] a replica's link through vde wirefilter, MS ms each way
#   scripts/lab.sh fill-disk [NODE]      fills a replica's data disk
#   scripts/lab.sh restart-instance [N]  SIGTERM to service instance N (1); it starts again
#   scripts/lab.sh heal                  undoes every partition, slow link and full disk
#   scripts/lab.sh wait-healthy [S]      waits until the cluster has a leader and two streaming replicas
#   scripts/lab.sh leader                prints the leader's node name
#   scripts/lab.sh backup [full|diff|incr]  pgBackRest backup on the leader
#   scripts/lab.sh archive-check         switches the leader's WAL and waits until it is archived
#   scripts/lab.sh restore-check TIME    point-in-time restore into a fresh PostgreSQL; prints its URL
#   scripts/lab.sh restore-stop          stops the restored PostgreSQL
#   scripts/lab.sh check [RECORD]        the checker over what the clients recorded
#   scripts/lab.sh psql [NODE|primary|replica|restored] [ARGS]  psql as the service's role
#   scripts/lab.sh url                   the service's address
# Environment: BOBBLEPIP_LAB_DIR (/tmp/bobblepip-lab), BOBBLEPIP_SERVER (the built server).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
lab_files=$root/deploy/lab
dir=${BOBBLEPIP_LAB_DIR:-/tmp/bobblepip-lab}
server_binary=${BOBBLEPIP_SERVER:-$root/build/release/server/bobblepip-server}
pg_bin=/usr/lib/postgresql/15/bin

subnet_prefix=10.231.77
subnet=$subnet_prefix.0/24
declare -A address=(
  [e1]=$subnet_prefix.1 [e2]=$subnet_prefix.2 [e3]=$subnet_prefix.3
  [db1]=$subnet_prefix.11 [db2]=$subnet_prefix.12 [db3]=$subnet_prefix.13
  [app1]=$subnet_prefix.21 [app2]=$subnet_prefix.22
  [lb]=$subnet_prefix.5
)
hosts=(e1 e2 e3 db1 db2 db3 app1 app2 lb)
etcd_members=(e1 e2 e3)
db_nodes=(db1 db2 db3)
instances=(app1 app2)
switch_ns=bpl-sw
data_disk_size=3g

log() { echo "lab: $*" >&2; }
die() { log "$*"; exit 1; }
in_ns() { local host=$1; shift; ip netns exec "bpl-$host" "$@"; }
lab_is_up() { [[ -f $dir/state ]]; }
require_up() { lab_is_up || die "the lab is not up ($dir); run: scripts/lab.sh up"; }
state() { sed -n "s/^$1=//p" "$dir/state"; }

# Replaces @NAME@ by the values given as NAME=VALUE.
render() {
  local template=$1 output=$2
  shift 2
  local text
  text=$(<"$template")
  local pair
  for pair in "$@"; do text=${text//@${pair%%=*}@/${pair#*=}}; done
  printf '%s\n' "$text" >"$output"
}

random_password() { head -c 18 /dev/urandom | base64 | tr -d '/+='; }

# Starts a supervised daemon in a host's namespace; its output goes to logs/NAME.log.
spawn() {
  local name=$1 host=$2 user=$3
  shift 3
  local runner=()
  [[ $user == root ]] || runner=(runuser -u "$user" --)
  rm -f "$dir/run/$name.stop"
  setsid ip netns exec "bpl-$host" "${runner[@]}" "$lab_files/supervise.sh" "$dir/run/$name.stop" "$@" \
    >>"$dir/logs/$name.log" 2>&1 </dev/null &
  echo $! >"$dir/run/$name.supervisor"
}

# Pids of the processes in a host's namespace whose program (or script, for an interpreter)
# is PROGRAM; never the supervisors, whose arguments merely name it.
pids_in() {
  local host=$1 program=$2 pid
  for pid in $(ip netns pids "bpl-$host" 2>/dev/null); do
    local argv=()
    mapfile -d '' -t argv <"/proc/$pid/cmdline" 2>/dev/null || continue
    [[ ${#argv[@]} -gt 0 ]] || continue
    if [[ ${argv[0]##*/} == "$program" || ( ${#argv[@]} -gt 1 && ${argv[0]##*/} == python3* && ${argv[1]##*/} == "$program" ) ]]; then
      echo "$pid"
    fi
  done
}

wait_for() {
  local what=$1 seconds=$2
  shift 2
  local end=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < end)) || die "$what not ready after ${seconds}s (logs: $dir/logs)"
    sleep 0.2
  done
}

# --- network -------------------------------------------------------------------------------

make_network() {
  ip netns add "$switch_ns"
  ip -n "$switch_ns" link set lo up
  ip -n "$switch_ns" link add br0 type bridge
  ip -n "$switch_ns" link set br0 up
  local host
  for host in "${hosts[@]}"; do
    ip netns add "bpl-$host"
    ip -n "bpl-$host" link set lo up
    ip link add "v-$host" netns "$switch_ns" type veth peer name eth0 netns "bpl-$host"
    ip -n "$switch_ns" link set "v-$host" master br0 up
    ip -n "bpl-$host" addr add "${address[$host]}/24" dev eth0
    ip -n "bpl-$host" link set eth0 up
  done
}

# The machine's own namespace never sends to the lab's subnet: a socket opened there by
# mistake reaches nothing instead of the machine's default route.
guard_host() {
  nft -f - <<EOF
table inet bpl_guard {
  chain output { type filter hook output priority 0; policy accept; ip daddr $subnet drop; }
}
EOF
}

unguard_host() { nft delete table inet bpl_guard 2>/dev/null || true; }

remove_network() {
  local host
  for host in "${hosts[@]}" sw; do
    ip netns del "bpl-$host" 2>/dev/null || true
  done
}

# --- up --------------------------------------------------------------------------------------

etcd_cluster() {
  local member list=()
  for member in "${etcd_members[@]}"; do list+=("$member=http://${address[$member]}:2380"); done
  local IFS=,
  echo "${list[*]}"
}

etcd_endpoints() {
  local member list=()
  for member in "${etcd_members[@]}"; do list+=("${address[$member]}:2379"); done
  local IFS=,
  echo "${list[*]}"
}

start_etcd() {
  local member
  for member in "${etcd_members[@]}"; do
    mkdir -p "$dir/etcd/$member"
    # Heartbeat and election times fit a LAN: a lost etcd leader is replaced within about a
    # second, well inside Patroni's ttl.
    spawn "etcd-$member" "$member" root etcd --name "$member" --data-dir "$dir/etcd/$member" \
      --listen-peer-urls "http://${address[$member]}:2380" --initial-advertise-peer-urls "http://${address[$member]}:2380" \
      --listen-client-urls "http://${address[$member]}:2379" --advertise-client-urls "http://${address[$member]}:2379" \
      --initial-cluster "$(etcd_cluster)" --initial-cluster-state new --initial-cluster-token bobblepip-lab \
      --heartbeat-interval 100 --election-timeout 1000 --logger zap
  done
  wait_for "etcd" 60 in_ns db1 env ETCDCTL_API=3 etcdctl --endpoints "$(etcd_endpoints)" endpoint health
}

node_conf() { echo "$dir/conf/$1"; }

start_patroni() {
  local node
  for node in "${db_nodes[@]}"; do
    local data=$dir/disk/$node run=$dir/run/$node
    mkdir -p "$data" "$run" "$dir/logs/$node"
    mount -t tmpfs -o "size=$data_disk_size,mode=0700" "bpl-$node" "$data"
    chown postgres:postgres "$data" "$run" "$dir/logs/$node"
    chmod 0700 "$data"
    render "$lab_files/pgbackrest.conf.in" "$(node_conf "$node")-pgbackrest.conf" \
      BACKUP_DIR="$dir/backup" LOG_DIR="$dir/logs/$node" RUN_DIR="$run" DATA_DIR="$data/pgdata"
    render "$lab_files/patroni.yml.in" "$(node_conf "$node").yml" \
      NODE="$node" ADDRESS="${address[$node]}" ETCD_HOSTS="$(etcd_endpoints)" DATA_DIR="$data/pgdata" \
      RUN_DIR="$run" LOG_DIR="$dir/logs/$node" SUBNET="$subnet" \
      PGBACKREST_CONF="$(node_conf "$node")-pgbackrest.conf" \
      SUPERUSER_PASSWORD="$(<"$dir/secrets/superuser")" REPLICATION_PASSWORD="$(<"$dir/secrets/replication")" \
      REWIND_PASSWORD="$(<"$dir/secrets/rewind")"
    chown postgres:postgres "$(node_conf "$node").yml" "$(node_conf "$node")-pgbackrest.conf"
    chmod 0600 "$(node_conf "$node").yml"
    spawn "patroni-$node" "$node" postgres patroni "$(node_conf "$node").yml"
  done
  wait_healthy 180
}

# The cluster as Patroni's REST API sees it, one "NAME ROLE STATE LAG" line per member.
members() {
  local node
  for node in "${db_nodes[@]}"; do
    in_ns lb curl -s -m 1 "http://${address[$node]}:8008/cluster" 2>/dev/null && return 0
  done
  return 1
}

member_lines() {
  members | python3 -c '
import json, sys
for m in json.load(sys.stdin)["members"]:
    print(m["name"], m["role"], m["state"], m.get("lag", 0), m.get("timeline", "none"))'
}

leader() {
  member_lines 2>/dev/null | awk '$2 == "leader" && $3 == "running" {print $1}'
}

# Whether NODE's own Patroni answers 200 on CHECK (primary, replica): etcd's view alone still
# shows a crashed node as running until its key lapses.
answers() { [[ $(in_ns lb curl -s -o /dev/null -w '%{http_code}' -m 1 "http://${address[$1]}:8008/$2") == 200 ]]; }

healthy() {
  local lines
  lines=$(member_lines 2>/dev/null) || return 1
  local timeline leader_name
  timeline=$(awk '$2 == "leader" && $3 == "running" {print $5}' <<<"$lines")
  leader_name=$(awk '$2 == "leader" && $3 == "running" {print $1}' <<<"$lines")
  [[ $(wc -w <<<"$timeline") -eq 1 ]] &&
    [[ $(awk -v tl="$timeline" '$2 != "leader" && $3 == "running" && $4 ~ /^[0-9]+$/ && $5 == tl' <<<"$lines" | wc -l) -eq 2 ]] &&
    grep -q "sync_standby" <<<"$lines" || return 1
  answers "$leader_name" primary || return 1
  local node
  for node in "${db_nodes[@]}"; do
    [[ $node == "$leader_name" ]] || answers "$node" replica || return 1
  done
}

# A rewound node becomes consistent only once the new leader writes past the point it rewound
# to: on a quiet cluster, switch the leader's WAL now and then so that it does.
healthy_or_nudge() {
  healthy && return 0
  if ((SECONDS % 5 == 0)); then superuser_psql "${address[lb]}" -tAc "SELECT pg_switch_wal()" >/dev/null 2>&1 || true; fi
  return 1
}

wait_healthy() { wait_for "a leader with two streaming replicas" "${1:-120}" healthy_or_nudge; }

start_haproxy() {
  local servers="" primary="" replicas="" host node
  for host in "${instances[@]}"; do servers+="    server $host ${address[$host]}:8080 check"$'\n'; done
  for node in "${db_nodes[@]}"; do
    primary+="    server $node ${address[$node]}:5432 check port 8008"$'\n'
    replicas+="    server $node ${address[$node]}:5432 check port 8008"$'\n'
  done
  render "$lab_files/haproxy.cfg.in" "$dir/conf/haproxy.cfg" RUN_DIR="$dir/run" LB_ADDRESS="${address[lb]}" \
    INSTANCE_SERVERS="$servers" PRIMARY_SERVERS="$primary" REPLICA_SERVERS="$replicas"
  render "$lab_files/haproxy-front.cfg.in" "$dir/conf/haproxy-front.cfg" RUN_DIR="$dir/run" \
    SERVICE_PORT="$(state service_port)" LB_ADDRESS="${address[lb]}"
  haproxy -c -q -f "$dir/conf/haproxy.cfg"
  haproxy -c -q -f "$dir/conf/haproxy-front.cfg"
  # -W: master-worker, so a reload (SIGUSR2) starts new workers while the old ones drain.
  spawn haproxy lb root haproxy -W -db -f "$dir/conf/haproxy.cfg"
  rm -f "$dir/run/haproxy-front.stop"
  setsid "$lab_files/supervise.sh" "$dir/run/haproxy-front.stop" haproxy -db -f "$dir/conf/haproxy-front.cfg" \
    >>"$dir/logs/haproxy-front.log" 2>&1 </dev/null &
  echo $! >"$dir/run/haproxy-front.supervisor"
}

superuser_psql() {
  local target=$1
  shift
  in_ns lb env PGPASSWORD="$(<"$dir/secrets/superuser")" psql -X -q -v ON_ERROR_STOP=1 \
    "host=$target port=5000 user=postgres dbname=postgres connect_timeout=3" "$@"
}

primary_behind_haproxy() {
  [[ $(superuser_psql "${address[lb]}" -tAc "SELECT NOT pg_is_in_recovery()") == t ]]
}

make_database() {
  # HAProxy counts every server up until its first checks: wait until they have run.
  wait_for "the primary through HAProxy" 60 primary_behind_haproxy
  sleep 2
  wait_for "the primary through HAProxy" 60 primary_behind_haproxy
  local password
  password=$(<"$dir/secrets/service")
  superuser_psql "${address[lb]}" -c "CREATE ROLE bobblepip LOGIN PASSWORD '$password'"
  superuser_psql "${address[lb]}" -c "CREATE DATABASE bobblepip OWNER bobblepip"
  # The service's role reads its replicas' replay position and lag.
  superuser_psql "${address[lb]}" -c "GRANT pg_monitor TO bobblepip"
  printf '*:*:*:bobblepip:%s\n' "$password" >"$dir/secrets/pgpass-service"
  chmod 0600 "$dir/secrets/pgpass-service"
}

start_instances() {
  local host
  for host in "${instances[@]}"; do
    mkdir -p "$dir/$host"
    spawn "server-$host" "$host" root env PGPASSFILE="$dir/secrets/pgpass-service" "$server_binary" \
      --listen "${address[$host]}:8080" --data-dir "$dir/$host" --secret-file "$dir/secrets/server" \
      --db "postgresql://bobblepip@${address[lb]}:5000/bobblepip?connect_timeout=2" \
      --read-db "postgresql://bobblepip@${address[lb]}:5001/bobblepip?connect_timeout=2" --read-db-synchronous \
      --read-staleness-ms 500 \
      --config "$lab_files/service.json" --threads 64 --db-connections 24 --request-timeout 10 --shutdown-grace 5
  done
  wait_for "the service through HAProxy" 60 curl -sf -m 1 "$(service_url)/healthz"
}

service_url() { echo "http://127.0.0.1:$(state service_port)"; }

# Keeps the logs of a failed start beside the lab folder, then removes the rest.
up_failed() {
  rm -rf "$dir.failed-logs"
  cp -r "$dir/logs" "$dir.failed-logs" 2>/dev/null || true
  log "up failed; its logs are in $dir.failed-logs; tearing down"
  down >/dev/null 2>&1 || true
}

up() {
  [[ $(id -u) -eq 0 ]] || die "the lab makes network namespaces and mounts: run it as root"
  lab_is_up && die "the lab is already up ($dir); scripts/lab.sh down first"
  [[ -x $server_binary ]] || die "no server at $server_binary (build it, or set BOBBLEPIP_SERVER)"
  local tool
  for tool in patroni etcd etcdctl haproxy pgbackrest nft vde_switch wirefilter "$pg_bin/postgres"; do
    command -v "$tool" >/dev/null || die "$tool is missing: run scripts/deps.sh --test"
  done
  rm -rf "$dir"
  mkdir -p "$dir"/{run,logs,conf,secrets,disk,backup}
  chmod 0711 "$dir"
  chown postgres:postgres "$dir/backup"
  local secret
  for secret in superuser replication rewind service; do random_password >"$dir/secrets/$secret"; done
  head -c 32 /dev/urandom | base64 >"$dir/secrets/server"
  chmod 0600 "$dir"/secrets/*
  echo "service_port=$(bash "$root/scripts/postgres.sh" port)" >"$dir/state"
  trap up_failed EXIT
  log "network: $switch_ns with a bridge, hosts ${hosts[*]} on $subnet"
  guard_host
  make_network
  log "etcd: ${etcd_members[*]}"
  start_etcd
  log "PostgreSQL under Patroni: ${db_nodes[*]}"
  start_patroni
  start_haproxy
  make_database
  log "pgBackRest stanza and first full backup"
  backup_stanza
  log "service instances: ${instances[*]}"
  start_instances
  trap - EXIT
  status
  service_url
}

# --- down ------------------------------------------------------------------------------------

stop_supervised() {
  local file
  for file in "$dir"/run/*.supervisor; do
    [[ -e $file ]] || continue
    touch "${file%.supervisor}.stop"
    kill "$(<"$file")" 2>/dev/null || true
  done
}

kill_namespace_processes() {
  local signal=$1 host pid
  for host in "${hosts[@]}" sw; do
    for pid in $(ip netns pids "bpl-$host" 2>/dev/null); do kill "-$signal" "$pid" 2>/dev/null || true; done
  done
}

kill_front() {
  if [[ -f $dir/run/haproxy-front.pid ]]; then kill "-$1" "$(<"$dir/run/haproxy-front.pid")" 2>/dev/null || true; fi
}

down() {
  if [[ -d $dir/run ]]; then stop_supervised; fi
  kill_front TERM
  kill_namespace_processes TERM
  local end=$((SECONDS + 10)) left
  while ((SECONDS < end)); do
    left=0
    for host in "${hosts[@]}" sw; do [[ -z $(ip netns pids "bpl-$host" 2>/dev/null) ]] || left=1; done
    ((left)) || break
    sleep 0.2
  done
  kill_namespace_processes KILL
  kill_front KILL
  remove_network
  unguard_host
  local mount
  for node in "${db_nodes[@]}" restore; do
    mount=$dir/disk/$node
    if mountpoint -q "$mount" 2>/dev/null; then umount -l "$mount"; fi
  done
  rm -rf "$dir"
  log "down: no lab process, namespace or mount left"
}

# --- status ----------------------------------------------------------------------------------

status() {
  require_up
  echo "lab folder: $dir (logs in $dir/logs)"
  echo "service: $(service_url) on the machine's loopback, http://${address[lb]}:8080 inside the lab (HAProxy)"
  local host
  for host in "${hosts[@]}"; do printf '  %-5s %-14s namespace bpl-%s\n' "$host" "${address[$host]}" "$host"; done
  echo "PostgreSQL primary: ${address[lb]}:5000, replicas: ${address[lb]}:5001 (from inside the lab)"
  in_ns lb timeout 10 patronictl -c "$(node_conf db1).yml" list 2>/dev/null || echo "patronictl list: no answer"
}

# --- faults ----------------------------------------------------------------------------------

leader_or_die() {
  local name
  name=$(leader)
  [[ -n $name ]] || die "no running leader"
  echo "$name"
}

replica_or_die() {
  local name
  name=$(member_lines | awk '$2 != "leader" && $3 == "running" {print $1}' | tail -n 1)
  [[ -n $name ]] || die "no streaming replica"
  echo "$name"
}

postmaster_pid() { head -n 1 "$dir/disk/$1/pgdata/postmaster.pid"; }

kill_postmaster() {
  local node=$1
  kill -9 "$(postmaster_pid "$node")"
  log "killed the postmaster of $node"
}

# The supervisor of NODE's Patroni waits this long before it starts Patroni again: longer than
# the leader key's ttl (10 s), so the key lapses and a replica takes over, as when a host stays
# down after a crash.
crash_hold_seconds=15

hold_patroni_down() {
  echo $(($(date +%s) + crash_hold_seconds)) >"$dir/run/patroni-$1.stop.hold"
}

kill_patroni() {
  local node=$1 pid
  for pid in $(pids_in "$node" patroni); do kill -9 "$pid" 2>/dev/null || true; done
  log "killed Patroni on $node"
}

partition() {
  local host=$1
  # Everything but the host's own loopback is dropped, both ways.
  in_ns "$host" nft -f - <<'EOF'
table inet bpl_partition {
  chain input { type filter hook input priority 0; policy drop; iif lo accept; }
  chain output { type filter hook output priority 0; policy drop; oif lo accept; }
}
EOF
  echo "$host" >>"$dir/run/partitioned"
  log "partitioned $host (${address[$host]}) from every other host"
}

# A replica's link through two vde switches joined by wirefilter, which delays every frame:
# the node's address moves to a tap device on its own switch; the other switch's tap is on
# the bridge.
slow_link() {
  local node=$1 delay=$2 mac
  [[ ! -e $dir/run/slow-$node ]] || die "$node's link is already slow"
  mac=$(in_ns "$node" cat /sys/class/net/eth0/address)
  echo "$node" >"$dir/run/slow-$node"
  in_ns "$node" vde_switch -d -s "$dir/run/vde-$node" -t slow0 -p "$dir/run/vde-$node.pid"
  ip netns exec "$switch_ns" vde_switch -d -s "$dir/run/vde-$node-br" -t "s-$node" -p "$dir/run/vde-$node-br.pid"
  # The daemons make their tap devices after they detach.
  wait_for "vde's tap devices" 10 ip -n "$switch_ns" link show "s-$node"
  wait_for "vde's tap devices" 10 ip -n "bpl-$node" link show slow0
  ip -n "$switch_ns" link set "s-$node" master br0 up
  ip netns exec "$switch_ns" setsid wirefilter -v "$dir/run/vde-$node:$dir/run/vde-$node-br" -d "$delay" \
    --daemon -p "$dir/run/wirefilter-$node.pid"
  in_ns "$node" ip link set eth0 down
  in_ns "$node" ip link set slow0 address "$mac"
  in_ns "$node" ip addr add "${address[$node]}/24" dev slow0
  in_ns "$node" ip link set slow0 up
  log "$node's link now goes through wirefilter, ${delay} ms each way"
}

heal_slow_link() {
  local node=$1 file
  in_ns "$node" ip addr del "${address[$node]}/24" dev slow0 2>/dev/null || true
  in_ns "$node" ip link set eth0 up
  for file in "wirefilter-$node" "vde-$node" "vde-$node-br"; do
    if [[ -f $dir/run/$file.pid ]]; then kill "$(<"$dir/run/$file.pid")" 2>/dev/null || true; fi
    rm -f "$dir/run/$file.pid"
  done
  rm -f "$dir/run/slow-$node"
}

fill_disk() {
  local node=$1 used
  # The disk shrinks to what is used and a little more, then a file takes the rest: dd stops
  # at the first ENOSPC. Heal gives the disk its size back.
  used=$(df --output=used -BM "$dir/disk/$node" | tail -n 1 | tr -dc 0-9)
  mount -o "remount,size=$((used + 32))m" "$dir/disk/$node"
  dd if=/dev/zero of="$dir/disk/$node/filler" bs=1M status=none 2>/dev/null || true
  echo "$node" >>"$dir/run/filled"
  log "filled $node's data disk ($(df -h --output=avail "$dir/disk/$node" | tail -n 1 | tr -d ' ') left)"
}

heal() {
  require_up
  local host node
  if [[ -f $dir/run/partitioned ]]; then
    for host in $(sort -u "$dir/run/partitioned"); do in_ns "$host" nft delete table inet bpl_partition 2>/dev/null || true; done
    rm -f "$dir/run/partitioned"
  fi
  for node in "${db_nodes[@]}"; do
    if [[ -e $dir/run/slow-$node ]]; then heal_slow_link "$node"; fi
  done
  if [[ -f $dir/run/filled ]]; then
    for node in $(sort -u "$dir/run/filled"); do
      rm -f "$dir/disk/$node/filler"
      mount -o "remount,size=$data_disk_size" "$dir/disk/$node"
    done
    rm -f "$dir/run/filled"
  fi
  log "healed"
}

restart_instance() {
  local host=app${1:-1} pid
  pid=$(pids_in "$host" bobblepip-server)
  [[ -n $pid ]] || die "no server running on $host"
  # The supervisor starts it again; HAProxy stops sending it requests once /healthz fails.
  kill -TERM "$pid"
  log "sent SIGTERM to the server on $host"
}

# --- backups ---------------------------------------------------------------------------------

backrest() {
  local node=$1
  shift
  in_ns "$node" runuser -u postgres -- pgbackrest --config="$(node_conf "$node")-pgbackrest.conf" --stanza=bobblepip "$@"
}

backup_stanza() {
  local node
  node=$(leader_or_die)
  backrest "$node" stanza-create
  backrest "$node" check
  backrest "$node" --type=full backup
}

backup() {
  require_up
  local node
  node=$(leader_or_die)
  backrest "$node" "--type=${1:-incr}" backup
  log "backup taken on $node"
}

# Restores the repository into a fresh, stand-alone PostgreSQL up to TIME (recovery target,
# e.g. '2027-01-03 12:00:00.123+00'), in namespace bpl-lb on port 5440, and prints its URL.
# The restore's own settings override those the backup carries from its Patroni node.
restore_check() {
  require_up
  local target=$1 data=$dir/disk/restore run=$dir/run/restore
  stop_restored
  mkdir -p "$data" "$run" "$dir/logs/restore"
  mount -t tmpfs -o "size=$data_disk_size,mode=0700" bpl-restore "$data"
  chown postgres:postgres "$data" "$run" "$dir/logs/restore"
  render "$lab_files/pgbackrest.conf.in" "$dir/conf/restore-pgbackrest.conf" \
    BACKUP_DIR="$dir/backup" LOG_DIR="$dir/logs/restore" RUN_DIR="$run" DATA_DIR="$data/pgdata"
  chown postgres:postgres "$dir/conf/restore-pgbackrest.conf"
  in_ns lb runuser -u postgres -- pgbackrest --config="$dir/conf/restore-pgbackrest.conf" --stanza=bobblepip \
    --type=time "--target=$target" --target-action=promote restore >&2
  # A restored node is nobody's replica and archives nothing.
  in_ns lb runuser -u postgres -- "$pg_bin/pg_ctl" -D "$data/pgdata" -l "$dir/logs/restore/postgresql.log" -w -t 120 \
    -o "-c listen_addresses=${address[lb]} -p 5440 -k $run -c archive_mode=off -c synchronous_standby_names= -c hot_standby=on -c hba_file=$data/pgdata/pg_hba.conf -c ident_file=$data/pgdata/pg_ident.conf" \
    start >&2
  # Open for reads once consistent; promoted (out of recovery) only at the target.
  wait_for "the restored database at its target" 300 restored_and_promoted "$run"
  echo "postgresql://bobblepip@${address[lb]}:5440/bobblepip"
}

restored_and_promoted() {
  [[ $(in_ns lb runuser -u postgres -- psql -X -h "$1" -p 5440 -d postgres -tAc "SELECT NOT pg_is_in_recovery()") == t ]]
}

stop_restored() {
  if [[ -f $dir/disk/restore/pgdata/postmaster.pid ]]; then
    in_ns lb runuser -u postgres -- "$pg_bin/pg_ctl" -D "$dir/disk/restore/pgdata" -m immediate -w stop >&2 || true
  fi
  if mountpoint -q "$dir/disk/restore" 2>/dev/null; then umount -l "$dir/disk/restore"; fi
  return 0
}

# --- inside the lab --------------------------------------------------------------------------

lab_psql() {
  require_up
  local target=${1:-primary}
  shift || true
  local host port=5432
  case $target in
    primary) host=${address[lb]} port=5000 ;;
    replica) host=${address[lb]} port=5001 ;;
    restored) host=${address[lb]} port=5440 ;;
    *) host=${address[$target]} ;;
  esac
  in_ns lb env PGPASSFILE="$dir/secrets/pgpass-service" psql -X -v ON_ERROR_STOP=1 \
    "host=$host port=$port user=bobblepip dbname=bobblepip connect_timeout=3" "$@"
}

case "${1:-}" in
  up) up ;;
  down) down ;;
  status) status ;;
  leader) require_up; leader_or_die ;;
  wait-healthy) require_up; wait_healthy "${2:-120}"; log "healthy: $(leader) leads" ;;
  kill-leader) require_up; node=$(leader_or_die); hold_patroni_down "$node"; kill_patroni "$node"; kill_postmaster "$node" ;;
  kill-leader-postmaster) require_up; kill_postmaster "$(leader_or_die)" ;;
  kill-leader-patroni) require_up; kill_patroni "$(leader_or_die)" ;;
  partition-leader) require_up; partition "$(leader_or_die)" ;;
  partition-etcd) require_up; partition "e${2:-1}" ;;
  slow-link) require_up; slow_link "${2:-$(replica_or_die)}" "${3:-100}" ;;
  fill-disk) require_up; fill_disk "${2:-$(replica_or_die)}" ;;
  restart-instance) require_up; restart_instance "${2:-1}" ;;
  heal) heal ;;
  backup) backup "${2:-incr}" ;;
  archive-check) require_up; backrest "$(leader_or_die)" check ;;
  restore-check) [[ -n ${2:-} ]] || die "usage: $0 restore-check TIME"; restore_check "$2" ;;
  restore-stop) require_up; stop_restored ;;
  check)
    require_up
    shift
    python3 "$root/tests/cluster/checker.py" --lab "$root/scripts/lab.sh" --service "$(service_url)" "${@:-$dir/record.jsonl}"
    ;;
  psql) shift; lab_psql "$@" ;;
  url) require_up; service_url ;;
  *)
    sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2
    exit 2
    ;;
esac
