#!/usr/bin/env bash
# Starts the game in a real window, closes the first-play view, flicks with the mouse and
# the arrow keys, and checks that the board turned (screenshots differ) and the save was written.
set -euo pipefail
source "$(dirname "$0")/common.sh"
game=$1 shots=$2
mkdir -p "$shots"
data=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$data"' EXIT

start=$(date +%s%N)
"$game" --data-dir "$data" --seed 7 &
pid=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Bobblepip$' | head -n 1) || fail "no window"
echo "window shown after $(( ($(date +%s%N) - start) / 1000000 )) ms"
wait_until 10 test "$(saved_value "$data/save.db" tryCount)" = 1 || fail "tryCount not saved"

# Canvas point (x, y from the top-left of 720 x 1280) to window pixels.
read -r width height < <(xdotool getwindowgeometry --shell "$wid" | awk -F= '/WIDTH|HEIGHT/ {printf "%s ", $2} END {print ""}')
scale=$(awk -v w="$width" -v h="$height" 'BEGIN { s = w / 720; if (h / 1280 < s) s = h / 1280; print s }')
at() { awk -v x="$1" -v y="$2" -v s="$scale" -v w="$width" -v h="$height" \
  'BEGIN { printf "%d %d", (w - 720 * s) / 2 + x * s, (h - 1280 * s) / 2 + y * s }'; }
shot() { import -window "$wid" "$shots/$1.png"; }

sleep 0.6
shot first-info
xdotool mousemove --window "$wid" $(at 360 810) click 1   # the first-play view's start button
sleep 0.8
shot board-before

# A mouse flick to the right (more than 30 canvas pixels).
xdotool mousemove --window "$wid" $(at 250 700) mousedown 1
for x in 300 350 400 450; do xdotool mousemove --window "$wid" $(at $x 700); done
xdotool mouseup 1
sleep 1.0
shot after-flick
xdotool key --window "$wid" Left
sleep 1.0
xdotool key --window "$wid" Right
sleep 1.0
shot after-keys

changed=$(compare -metric AE "$shots/board-before.png" "$shots/after-keys.png" null: 2>&1 || true)
[[ "${changed%% *}" =~ ^[0-9.e+]+$ ]] && awk -v c="${changed%% *}" 'BEGIN { exit !(c > 1000) }' \
  || fail "the board did not change on screen ($changed)"
[[ "$(saved_value "$data/save.db" isFirstInfo)" == 1 ]] || fail "isFirstInfo not saved"
[[ -n "$(saved_value "$data/save.db" getNigiri_)" ]] || fail "getNigiri_ not saved"

kill -TERM "$pid"
wait "$pid" || fail "the game did not quit cleanly on SIGTERM"
echo "ok: board changed ($changed pixels), save written"
