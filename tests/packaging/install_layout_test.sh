#!/usr/bin/env bash
# `cmake --install` gives the packages' layout: into /usr under DESTDIR exactly their files,
# into any other prefix the same tree with the configuration under PREFIX/etc and the paths
# in the unit and the desktop entry naming that prefix; the game plays there even after the
# whole tree is moved.
set -euo pipefail
source "$(dirname "$0")/common.sh"

DESTDIR=$work/staged cmake --install "$build" --prefix /usr --strip >/dev/null
files_of_packages=$( (dpkg-deb -c "$game_deb"; dpkg-deb -c "$server_deb") | awk '$1 !~ /^d/ {print substr($6, 2)}' | sort)
files_installed=$(cd "$work/staged" && find . ! -type d | cut -c2- | sort)
if ! diff <(echo "$files_of_packages") <(echo "$files_installed"); then
  fail "cmake --install and the packages lay out different files (above: < packages, > install)"
fi

prefix=$work/opt/bobblepip
cmake --install "$build" --prefix "$prefix" >/dev/null
grep -q "^ExecStart=$prefix/bin/bobblepip-server --config $prefix/etc/bobblepip-server/settings.json " \
  "$prefix/lib/systemd/system/bobblepip-server.service" || fail "the unit does not name the prefix's paths"
grep -qx "EnvironmentFile=-$prefix/etc/default/bobblepip-server" "$prefix/lib/systemd/system/bobblepip-server.service" \
  || fail "the unit does not read the prefix's options file"
grep -qx "Exec=$prefix/games/bobblepip" "$prefix/share/applications/com.example.bobblepip.desktop" \
  || fail "the desktop entry does not start the prefix's game"

mv "$prefix" "$work/moved"
summary=$(play_headless "$work/moved/games/bobblepip" "$work/data")
grep -q '"frames": 30' <<<"$summary" || fail "the moved install did not play: $(cat "$work/data.log")"
echo "ok: $(wc -l <<<"$files_installed") files as packaged; a moved install plays: $summary"
