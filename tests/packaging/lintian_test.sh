#!/usr/bin/env bash
# lintian finds no error and no warning in either package, and the control fields are those
# of a package built for Debian: Depends computed from the linked libraries plus what the
# binaries load by path or the scripts call; the game's name neither the
# server's database client nor its metrics library.
set -euo pipefail
source "$(dirname "$0")/common.sh"

status=0
report=$(lintian --fail-on error,warning --display-info "$game_deb" "$server_deb" 2>&1) || status=$?
grep -v "running with root privileges" <<<"$report" || true
(( status == 0 )) || fail "lintian reports errors or warnings (above)"

field() { dpkg-deb -f "$1" "$2"; }
for deb in "$game_deb" "$server_deb"; do
  for name in Maintainer Homepage Section Priority Description Source; do
    [[ -n "$(field "$deb" "$name")" ]] || fail "$(basename "$deb") has no $name"
  done
done
[[ "$(field "$game_deb" Section)" == games && "$(field "$server_deb" Section)" == net ]] || fail "unexpected sections"
expect_depends() {  # expect_depends DEB PACKAGE...
  local deb=$1 depends; shift
  depends=$(field "$deb" Depends)
  for package in "$@"; do
    grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "$(basename "$deb") does not depend on $package: $depends"
  done
}
refuse_depends() {  # refuse_depends DEB PACKAGE...
  local deb=$1 depends; shift
  depends=$(field "$deb" Depends)
  for package in "$@"; do
    ! grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "$(basename "$deb") depends on $package: $depends"
  done
}
expect_depends "$game_deb" libc6 libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 libsqlite3-0 fonts-noto-cjk
expect_depends "$server_deb" libc6 libpq5 libprometheus-cpp-core1.0 libsqlite3-0 libssl3 adduser
# The game embeds the service on SQLite; the PostgreSQL client and the metrics are the server's.
refuse_depends "$game_deb" libpq5 libprometheus-cpp-core1.0
[[ "$(dpkg-deb --ctrl-tarfile "$server_deb" | tar -xO ./conffiles)" == \
   $'/etc/bobblepip-server/settings.json\n/etc/default/bobblepip-server' ]] || fail "the server's conffiles are not marked"
echo "ok: lintian clean, control fields complete"
