#!/usr/bin/env bash
# Unknown or malformed flags give a usage message and exit code 2; an unusable data
# directory gives an error naming it and a non-zero exit.
set -uo pipefail
source "$(dirname "$0")/common.sh"
game=$1
for args in "--no-such-flag" "--frames abc" "--frames -3" "stray"; do
  out=$("$game" $args 2>&1); code=$?
  [[ $code == 2 ]] || fail "'$args' exited $code"
  grep -q -- "--data-dir" <<<"$out" || fail "'$args' printed no usage"
done
blocker=$(mktemp); trap 'rm -f "$blocker"' EXIT
out=$("$game" --headless --frames 1 --data-dir "$blocker/sub" 2>&1); code=$?
[[ $code != 0 ]] || fail "an unusable data directory was accepted"
grep -q -- "$blocker" <<<"$out" || fail "the error does not name the path: $out"
echo "ok"
