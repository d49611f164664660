#!/usr/bin/env bash
# A lab run: brings the lab up, puts it under load from recording clients, runs faults one
# after another (each healed and the cluster whole again before the next), stops the load,
# runs the checker and tears the lab down.
#   tests/cluster/lab_run.sh [--kills N] [--partitions N] [--postmaster-kills N] [--clients N] [--extra-faults]
#                            [--lag-seconds S]
# At the end a point-in-time restore to a moment during the load goes into a fresh PostgreSQL,
# and the checker checks it holds exactly the writes acknowledged before that moment.
# --lag-seconds samples the replicas' replay lag for S seconds of load without faults first.
# Environment: BOBBLEPIP_SERVER, BOBBLEPIP_SIM (verified games; none without), BOBBLEPIP_LAB_DIR.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
lab=$root/scripts/lab.sh
kills=3 partitions=1 postmaster_kills=0 clients=16 extra=0 lag_seconds=0
while [[ $# -gt 0 ]]; do
  case $1 in
    --kills) kills=$2; shift 2 ;;
    --partitions) partitions=$2; shift 2 ;;
    --postmaster-kills) postmaster_kills=$2; shift 2 ;;
    --clients) clients=$2; shift 2 ;;
    --extra-faults) extra=1; shift ;;
    --lag-seconds) lag_seconds=$2; shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
dir=${BOBBLEPIP_LAB_DIR:-/tmp/bobblepip-lab}
out=${BOBBLEPIP_LAB_OUT:-$(mktemp -d "${TMPDIR:-/tmp}/bobblepip-lab-run.XXXXXX")}
record=$out/record.jsonl
stop_file=$out/stop
load_pid=

finish() {
  local code=$?
  if [[ -n $load_pid ]]; then touch "$stop_file"; wait "$load_pid" 2>/dev/null || true; fi
  if [[ -d $dir/logs ]]; then
    cp -r "$dir/logs" "$out/lab-logs" 2>/dev/null || true
    df -h "$dir"/disk/* >"$out/lab-logs/disks.txt" 2>/dev/null || true
    echo "the lab's logs are in $out/lab-logs" >&2
  fi
  "$lab" down || true
  exit "$code"
}
trap finish EXIT

now() { date +%s.%N; }
note_fault() {
  printf '{"kind":"fault","name":"%s","t":%s,"until":%s,"leader_before":"%s","leader_after":"%s"}\n' \
    "$1" "$2" "$(now)" "$3" "$("$lab" leader)" >>"$record"
}

# One fault: inject, wait SETTLE seconds under it, heal, wait until the cluster is whole.
fault() {
  local name=$1 settle=$2 started before
  before=$("$lab" leader)
  started=$(now)
  "$lab" "$name" ${3:+"$3"}
  sleep "$settle"
  "$lab" heal
  "$lab" wait-healthy 120
  note_fault "$name" "$started" "$before"
  sleep 2
}

url=$("$lab" up | tail -n 1)
echo "lab up: $url" >&2
sim_args=()
[[ -n ${BOBBLEPIP_SIM:-} ]] && sim_args=(--sim "$BOBBLEPIP_SIM")
python3 "$root/tests/cluster/lab_load.py" --url "$url" --record "$record" --clients "$clients" --seconds 3600 \
  --stop-file "$stop_file" "${sim_args[@]}" &
load_pid=$!
sleep 5
if ((lag_seconds > 0)); then
  end=$((SECONDS + lag_seconds))
  while ((SECONDS < end)); do
    "$lab" psql primary -At -c "SELECT coalesce(max(extract(epoch FROM replay_lag) * 1000), 0) FROM pg_stat_replication" \
      >>"$out/replay_lag_ms" || true
    sleep 0.5
  done
  sort -n "$out/replay_lag_ms" | awk '{v[NR] = $1} END {i = int(NR * 0.99); if (i < 1) i = 1; printf "replica replay lag under load: p99 %.1f ms, max %.1f ms over %d samples\n", v[i], v[NR], NR}' |
    tee "$out/replay_lag.txt" >&2
fi
# Patroni notices a kill within its loop (1 s) and its node's state in etcd follows: give it
# that before asking whether the cluster is whole again.
for ((i = 0; i < kills; i++)); do fault kill-leader 3; done
for ((i = 0; i < postmaster_kills; i++)); do fault kill-leader-postmaster 3; done
for ((i = 0; i < partitions; i++)); do fault partition-leader 15; done
if ((extra)); then
  fault kill-leader-patroni 3
  fault partition-etcd 8 1
  fault slow-link 8
  fault fill-disk 8
  fault restart-instance 5 1
fi
sleep 3
restore_point=$(date +%s.%3N)  # milliseconds: what pgBackRest takes as a target
sleep 5
touch "$stop_file"
wait "$load_pid"
load_pid=
status=0
"$lab" check "$record" | tee "$out/figures.json" || status=1
"$lab" archive-check
"$lab" restore-check "$(date -u -d "@$restore_point" '+%F %T.%3N+00')" >/dev/null
python3 "$root/tests/cluster/checker.py" --lab "$lab" --target restored --until "$restore_point" "$record" \
  >"$out/restore.json" || { status=1; echo "the point-in-time restore lost or invented writes" >&2; }
echo "point-in-time restore to $(date -u -d "@$restore_point" '+%T.%N'): $(grep -o '"violations": [0-9]*' "$out/restore.json")" >&2
echo "record and figures: $out" >&2
exit "$status"
