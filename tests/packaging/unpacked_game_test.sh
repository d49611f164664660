#!/usr/bin/env bash
# The game unpacked from its package plays on a fresh data folder with its own tables and
# pictures (not the build tree's), headless and in a window, and stops with a clear error
# when its shared data folder is gone.
set -euo pipefail
source "$(dirname "$0")/common.sh"
root=$work/root
unpack_packages "$root"
game=$root/usr/games/bobblepip

summary=$(play_headless "$game" "$work/fresh")
grep -q '"frames": 30' <<<"$summary" || fail "the unpacked game did not play 30 frames: $summary $(cat "$work/fresh.log")"
[[ -f "$work/fresh/save.db" ]] || fail "the unpacked game wrote no save.db into its fresh data folder"

# The window draws from the packaged pictures: a screen of thousands of colours, no named
# picture missing (without its pictures the screen has a few hundred).
"$game" --data-dir "$work/window" --screenshot "$work/title.png" --quit-after 5 2>"$work/window.log" \
  || fail "the unpacked game's window failed: $(tail -n 5 "$work/window.log")"
colours=$(identify -format %k "$work/title.png")
(( colours > 5000 )) || fail "the unpacked game's title screen has only $colours colours"
if grep -E "picture missing: .*/[^/]+\.png" "$work/window.log"; then fail "the unpacked game misses pictures"; fi

mv "$root/usr/share/games/bobblepip/data" "$work/tables-away"
if out=$(play_headless "$game" "$work/without"); then fail "the game played without its tables: $out"; fi
grep -q "content table fault: .*$root" "$work/without.log" || fail "no clear error naming the data folder: $(cat "$work/without.log")"
echo "ok: $summary; title screen of $colours colours"
