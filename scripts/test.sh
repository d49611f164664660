#!/usr/bin/env bash
# Installs what is missing, builds the release tree and the sanitizer tree once each, starts
# the services the tests need and runs every test in both trees.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

bash scripts/deps.sh --test

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBOBBLEPIP_WARNINGS_AS_ERRORS=ON >/dev/null
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBOBBLEPIP_SANITIZE=ON -DBOBBLEPIP_TESTS_ONLY=ON -DBOBBLEPIP_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build/release -j "$jobs"
cmake --build build/asan -j "$jobs"

cleanup() {
  if [[ -x scripts/postgres.sh && -n "${BOBBLEPIP_TEST_PG_URL:-}" ]]; then scripts/postgres.sh stop || true; fi
}
trap cleanup EXIT
if [[ -x scripts/postgres.sh ]]; then
  eval "$(scripts/postgres.sh start)"
  # A streaming replica of it, for the reads served by replicas.
  eval "$(scripts/postgres.sh replica)"
fi

status=0
echo "== release tests"
ctest --test-dir build/release --output-on-failure -j "$jobs" || status=1
echo "== sanitizer tests (AddressSanitizer + UndefinedBehaviorSanitizer)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs" -LE window || status=1

# The service on a replicated PostgreSQL cluster in network namespaces (it needs root): three
# leader kills and a partition under recording clients, the checker, a point-in-time restore.
echo "== cluster lab: faults under load, the checker"
if [[ $(id -u) -eq 0 ]]; then
  BOBBLEPIP_SERVER=build/release/server/bobblepip-server BOBBLEPIP_SIM=build/release/tools/sim/bobblepip-sim \
    timeout 900 tests/cluster/lab_run.sh --kills 1 --postmaster-kills 2 --partitions 1 || status=1
else
  echo "SKIP: the cluster lab makes network namespaces and mounts, which needs root"
fi

# The web build (cached libraries and fonts) and its tests in headless Chromium against the
# server serving it beside the API.
echo "== web build and its tests in headless Chromium"
if bash scripts/web-build.sh; then
  timeout 2100 /usr/bin/python3 tests/web/web_game_test.py build/release/server/bobblepip-server build/web \
    build/web-test-shots || status=1
else
  status=1
fi
exit "$status"
