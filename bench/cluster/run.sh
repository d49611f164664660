#!/usr/bin/env bash
# The long lab run: 64 recording clients against the cluster while the leader is killed 20
# times (10 crashes of the host, Patroni and postmaster held down until a replica takes over,
# and 10 kills of the postmaster alone, which Patroni restarts in place) and cut off 10 times, followed by one of each other fault (Patroni alone killed, an
# etcd member cut off, a slow link, a full replica disk, an instance restarted), then the
# checker and a point-in-time restore checked by it. Prints the figures the checker measured:
# acknowledged writes lost (violations), write unavailability after each kind of fault, reads
# answered through the faults, replica replay lag under load.
#   taskset -c 0-7 bench/cluster/run.sh   (as root; BENCH_KILLS, BENCH_POSTMASTER_KILLS, BENCH_PARTITIONS,
#                                          BENCH_CLIENTS to change)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
export BOBBLEPIP_SERVER=${BOBBLEPIP_SERVER:-$root/build/release/server/bobblepip-server}
export BOBBLEPIP_SIM=${BOBBLEPIP_SIM:-$root/build/release/tools/sim/bobblepip-sim}
export BOBBLEPIP_LAB_OUT=${BOBBLEPIP_LAB_OUT:-$(mktemp -d "${TMPDIR:-/tmp}/bobblepip-cluster-bench.XXXXXX")}
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
started=$SECONDS
"$root/tests/cluster/lab_run.sh" --clients "${BENCH_CLIENTS:-64}" --kills "${BENCH_KILLS:-10}" \
  --postmaster-kills "${BENCH_POSTMASTER_KILLS:-10}" --partitions "${BENCH_PARTITIONS:-10}" --extra-faults --lag-seconds 20
echo "run took $((SECONDS - started)) s; load average after: $(cut -d' ' -f1-3 /proc/loadavg); files in $BOBBLEPIP_LAB_OUT" >&2
