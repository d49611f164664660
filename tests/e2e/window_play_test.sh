#!/usr/bin/env bash
# Plays the real game in a window as a newcomer would: the first-run name entry, the title
# pages by flicks, a puzzle moved by mouse flicks and arrow keys, a game played to its end on
# a seeded board, retry and title; then the title in all five languages. Checks the save and
# that the screen changed, and keeps the screenshots for a look.
set -euo pipefail
source "$(dirname "$0")/common.sh"
game=$1 shots=$2
mkdir -p "$shots"
data=$(mktemp -d)
pid=
trap 'if [[ -n "$pid" ]]; then kill "$pid" 2>/dev/null || true; fi; rm -rf "$data"' EXIT

drag() {  # drag from x1 to x2 at height y
  xdotool mousemove --window "$wid" $(at "$1" "$3") mousedown 1
  for i in 1 2 3 4; do xdotool mousemove --window "$wid" $(at $(( $1 + ($2 - $1) * i / 4 )) "$3"); sleep 0.02; done
  xdotool mouseup 1; sleep 0.7
}
differs() { local d; d=$(compare -metric AE "$shots/$1.png" "$shots/$2.png" null: 2>&1 || true); awk -v c="${d%% *}" 'BEGIN { exit !(c > 1000) }'; }

# First run: name entry, then the four title pages by flicks (wrapping around).
launch --seed 7
shot 01-name-entry
tap 360 590 0.3; xdotool type --delay 40 "Mika"; xdotool key Return; sleep 0.8
[[ "$(saved_value "$data/save.db" USER_NAME)" == Mika ]] || fail "the name was not saved"
shot 02-title
drag 560 160 640
tap 360 640 0.3; xdotool type --delay 40 "Pip"; xdotool key Return; sleep 0.8   # the pet asks for its name on the first visit
[[ "$(saved_value "$data/save.db" myName)" == Pip ]] || fail "the pet's name was not saved"
shot 03-page-pet
for page in settings credits start; do drag 560 160 640; shot "03-page-$page"; done
differs 02-title 03-page-pet || fail "a flick did not change the title page"
differs 02-title 03-page-start && fail "four flicks did not wrap around to the start page"

# A puzzle: mouse flick and arrow keys.
tap 360 840 1.0
shot 04-first-info
tap 360 830 0.8
shot 05-board
drag 250 450 700
xdotool key --window "$wid" Left; sleep 0.9
xdotool key --window "$wid" Right; sleep 0.9
shot 06-board-turned
differs 05-board 06-board-turned || fail "the board did not change on screen"
[[ "$(saved_value "$data/save.db" tryCount)" == 1 ]] || fail "tryCount not saved"
[[ -n "$(saved_value "$data/save.db" getNigiri_)" ]] || fail "getNigiri_ not saved"
quit

# A seeded game on a full board, played to its end with the arrow keys.
games_ended() { grep -c "ゲーム終了" "$data/log" || true; }
play_to_the_end() {
  local ended; ended=$(games_ended)
  launch --seed 5 --demo-board "$@"
  for i in $(seq 1 40); do
    xdotool key --window "$wid" Left; sleep 0.5
    (( $(games_ended) > ended )) && break
  done
  (( $(games_ended) > ended )) || fail "the game did not end"
  sleep 4.2
}
tries() { saved_value "$data/save.db" tryCount; }

# The retry advertisement (the house card) in two languages: its reward starts a larger board.
for lang in ja en; do
  play_to_the_end --lang "$lang"
  shot "07-result-$lang"
  tap 360 1200 0.5   # closes the first-reward message if it is up
  before=$(tries)
  tap 255 1065 3.0   # "watch an ad: bigger board"
  shot "08-house-ad-$lang"
  sleep 3.5          # the countdown to the reward
  tap 360 1060 1.5   # close
  shot "09-larger-board-$lang"
  [[ "$(tries)" == $((before + 1)) ]] || fail "the advertisement's reward started no game ($lang)"
  differs "08-house-ad-$lang" "09-larger-board-$lang" || fail "the card did not close ($lang)"
  quit
done

# The plain retry.
play_to_the_end
shot 10-result
before=$(tries)
tap 220 985 1.5
shot 11-retry
[[ "$(tries)" == $((before + 1)) ]] || fail "retry did not start a new game"
differs 10-result 11-retry || fail "retry did not leave the result table"
quit

# The title in every language.
for lang in ja en zh-Hans zh-Hant ko; do
  launch --lang "$lang"
  shot "12-title-$lang"
  quit
done
differs 12-title-ja 12-title-ko || fail "the title did not follow the language"
exit 0
