#!/usr/bin/env bash
# The pet mode in a real window: enter the pet room from an empty data folder, name the pet,
# feed it rice grains until a level-up brings the skin popup, wear the skin, open the book.
# Checks the save after each step and keeps the screenshots for a look.
set -euo pipefail
source "$(dirname "$0")/common.sh"
game=$1 shots=$2
mkdir -p "$shots"
data=$(mktemp -d)
pid=
trap 'if [[ -n "$pid" ]]; then kill "$pid" 2>/dev/null || true; fi; rm -rf "$data"' EXIT

pet_launch() { launch --seed 4 --player-name Mika --page pet "$@"; }

# First visit: the pet asks for its name.
pet_launch
shot pet-01-naming
tap 360 640 0.3; xdotool type --delay 40 "Pip"; xdotool key Return; sleep 1
[[ "$(saved_value "$data/save.db" myName)" == Pip ]] || fail "the pet's name was not saved"
shot pet-02-room
quit

# One grain short of level 2, then feed: tap over the floor where grains lie.
sqlite3 "$data/save.db" "insert or replace into save_values(key, type, value) values ('myEx', 'int', 24)"
pet_launch
for pass in 1 2; do
  for y in 890 950 1010 1070; do
    for x in 120 180 240 300 360 420 480 540 600; do
      xdotool mousemove --window "$wid" $(at "$x" "$y") click 1; sleep 0.12
      [[ "$(saved_value "$data/save.db" myLevel)" == 2 ]] && break 3
    done
  done
done
[[ "$(saved_value "$data/save.db" myLevel)" == 2 ]] || fail "feeding brought no level-up"
sleep 2
shot pet-03-level-up-skin-popup
[[ "$(saved_value "$data/save.db" kisekae)" == 1* ]] || fail "the level-up unlocked no skin"

# Wear the new skin from the skin list.
tap 360 1180 0.6     # closes the popup
tap 660 255 1.0      # the skins button
shot pet-04-skin-list
tap 135 340 1.0      # the first skin
[[ "$(saved_value "$data/save.db" myKisekae)" == 1 ]] || fail "the skin was not worn"
shot pet-05-wearing

# The sushi book from the pet room.
tap 360 1180 0.6
tap 660 485 1.0      # the book button
shot pet-06-book
quit
exit 0
