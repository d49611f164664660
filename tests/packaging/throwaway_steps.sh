#!/usr/bin/env bash
# Inside the throw-away root (throwaway_install_test.sh): installing creates the service's
# system user and enables its unit, the game runs from /usr/games, a changed setting
# survives a reinstall, removing keeps the data and the settings, purging deletes them.
set -euo pipefail
source "$(dirname "$0")/common.sh"
export DEBIAN_FRONTEND=noninteractive
state=/var/lib/bobblepip-server
settings=/etc/bobblepip-server/settings.json
dpkg_quietly() { dpkg "$@" >"$work/dpkg.log" 2>&1 || fail "dpkg $*: $(tail -n 20 "$work/dpkg.log")"; }

dpkg_quietly -i "$game_deb" "$server_deb"
IFS=: read -r _ _ uid _ _ home shell < <(getent passwd bobblepip-server) || fail "no bobblepip-server user"
(( uid < 1000 )) || fail "bobblepip-server is not a system user (uid $uid)"
[[ "$home" == "$state" && "$shell" == */nologin ]] || fail "bobblepip-server has home $home and shell $shell"
getent group bobblepip-server >/dev/null || fail "no bobblepip-server group"
[[ -L /etc/systemd/system/multi-user.target.wants/bobblepip-server.service ]] || fail "the unit is not enabled"
summary=$(play_headless /usr/games/bobblepip "$work/data")
grep -q '"frames": 30' <<<"$summary" || fail "the installed game did not play: $(cat "$work/data.log")"

# The service's data as it leaves it, and an administrator's change to a setting.
mkdir -p "$state" && echo "players" >"$state/bobblepip.db" && chown -R bobblepip-server: "$state"
sed -i 's/"ticket_lifetime_seconds": 86400/"ticket_lifetime_seconds": 3600/' "$settings"
dpkg_quietly -i "$server_deb"
grep -q '"ticket_lifetime_seconds": 3600' "$settings" || fail "a reinstall overwrote the changed settings"

dpkg_quietly -r bobblepip-server
[[ ! -e /usr/bin/bobblepip-server ]] || fail "removal left the binary"
[[ -f "$state/bobblepip.db" ]] || fail "removal deleted the data"
[[ -f "$settings" ]] || fail "removal deleted the settings"
dpkg_quietly -P bobblepip-server
[[ ! -e "$state" ]] || fail "purging kept $state"
[[ ! -e /etc/bobblepip-server && ! -e /etc/default/bobblepip-server ]] || fail "purging kept the settings"
[[ ! -e /etc/systemd/system/multi-user.target.wants/bobblepip-server.service ]] || fail "purging kept the unit enabled"
dpkg_quietly -P bobblepip
[[ ! -e /usr/games/bobblepip && ! -e /usr/share/games/bobblepip ]] || fail "purging the game left its files"
echo "ok: installed (system user uid $uid), reinstalled, removed and purged"
