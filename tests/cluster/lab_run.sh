#!/usr/bin/env bash
# A lab run: brings the lab up, puts it under load from recording clients, runs faults one
# after another (each healed and the cluster whole again before the next), stops the load,
# runs the checker and tears the lab down.
#   tests/cluster/lab_run.sh [--kills N] [--partitions N] [--postmaster-kills N] [--clients N] [--extra-faults]
# Environment: BOBBLEPIP_SERVER, BOBBLEPIP_SIM (verified games; none without), BOBBLEPIP_LAB_DIR.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
lab=$root/scripts/lab.sh
kills=3 partitions=1 postmaster_kills=0 clients=16 extra=0
while [[ $# -gt 0 ]]; do
  case $1 in
    --kills) kills=$2; shift 2 ;;
    --partitions) partitions=$2; shift 2 ;;
    --postmaster-kills) postmaster_kills=$2; shift 2 ;;
    --clients) clients=$2; shift 2 ;;
    --extra-faults) extra=1; shift ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
dir=${BOBBLEPIP_LAB_DIR:-/tmp/bobblepip-lab}
out=${BOBBLEPIP_LAB_OUT:-$(mktemp -d "${TMPDIR:-/tmp}/bobblepip-lab-run.XXXXXX")}
record=$out/record.jsonl
stop_file=$out/stop
load_pid=

finish() {
  if [[ -n $load_pid ]]; then touch "$stop_file"; wait "$load_pid" 2>/dev/null || true; fi
  "$lab" down || true
}
trap finish EXIT

now() { date +%s.%N; }
note_fault() { printf '{"kind":"fault","name":"%s","t":%s,"until":%s}\n' "$1" "$2" "$(now)" >>"$record"; }

# One fault: inject, wait SETTLE seconds under it, heal, wait until the cluster is whole.
fault() {
  local name=$1 settle=$2 started
  started=$(now)
  "$lab" "$name" ${3:+"$3"}
  sleep "$settle"
  "$lab" heal
  "$lab" wait-healthy 120
  note_fault "$name" "$started"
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
for ((i = 0; i < kills; i++)); do fault kill-leader 1; done
for ((i = 0; i < postmaster_kills; i++)); do fault kill-leader-postmaster 1; done
for ((i = 0; i < partitions; i++)); do fault partition-leader 15; done
if ((extra)); then
  fault kill-leader-patroni 3
  fault partition-etcd 8 1
  fault slow-link 8
  fault fill-disk 8
  fault restart-instance 5 1
fi
sleep 3
touch "$stop_file"
wait "$load_pid"
load_pid=
"$lab" check "$record" | tee "$out/figures.json"
echo "record and figures: $out" >&2
