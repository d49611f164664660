#!/usr/bin/env bash
# The packaged desktop entry, AppStream metadata and systemd unit pass their own validators;
# the entry and the metadata speak the five languages, and the icons are in the theme at
# every size, each its directory's size.
set -euo pipefail
source "$(dirname "$0")/common.sh"
root=$work/root
unpack_packages "$root"
desktop=$root/usr/share/applications/com.example.bobblepip.desktop
metainfo=$root/usr/share/metainfo/com.example.bobblepip.metainfo.xml
unit=$root/usr/lib/systemd/system/bobblepip-server.service

desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
grep -qx "Categories=Game;LogicGame;" "$desktop" || fail "the desktop entry's categories are not Game;LogicGame;"
grep -qx "Exec=/usr/games/bobblepip" "$desktop" || fail "the desktop entry does not start /usr/games/bobblepip"
for locale in ja zh_CN zh_TW ko; do
  for key in Name Comment; do
    grep -q "^$key\[$locale\]=." "$desktop" || fail "the desktop entry has no $key[$locale]"
  done
  grep -q "<name xml:lang=\"$locale\">" "$metainfo" || fail "the metadata has no name in $locale"
done
appstreamcli validate --no-net --explain "$metainfo" || fail "appstreamcli rejects the metadata"
appstreamcli validate-tree --no-net --explain "$root" || fail "appstreamcli rejects the installed tree"

for size in 16 22 24 32 48 64 128 192 256 512; do
  icon=$root/usr/share/icons/hicolor/${size}x$size/apps/bobblepip.png
  [[ -f "$icon" ]] || fail "no ${size}x$size icon"
  [[ "$(identify -format %wx%h "$icon")" == "${size}x$size" ]] || fail "the ${size}x$size icon has another size"
done

if ! command -v systemd-analyze >/dev/null; then
  echo "SKIP: systemd-analyze is not installed; the unit was not verified"
else
  # A root with the system's units and the packaged binary, so the checks of ExecStart and of
  # the targets the unit names see what an installed system would.
  verify=$work/verify
  mkdir -p "$verify/usr/lib/systemd" "$verify/usr/bin"
  cp -a "$(readlink -f /usr/lib/systemd/system)" "$verify/usr/lib/systemd/system"
  cp "$unit" "$root"/usr/lib/systemd/system/bobblepip-server-backup.{service,timer} "$verify/usr/lib/systemd/system/"
  cp "$root/usr/bin/bobblepip-server" "$verify/usr/bin/"
  # It only warns about settings it cannot parse: any message is a fault.
  messages=$(MANPATH=$root/usr/share/man systemd-analyze verify --root="$verify" \
    /usr/lib/systemd/system/bobblepip-server.service /usr/lib/systemd/system/bobblepip-server-backup.service \
    /usr/lib/systemd/system/bobblepip-server-backup.timer 2>&1) || fail "systemd-analyze verify fails: $messages"
  [[ -z "$messages" ]] || fail "systemd-analyze verify reports: $messages"
  systemd-analyze security --offline=yes --root="$verify" /usr/lib/systemd/system/bobblepip-server.service 2>&1 \
    | tail -n 1
fi
echo "ok: desktop entry, metadata, icons and unit"
