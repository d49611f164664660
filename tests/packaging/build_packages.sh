#!/usr/bin/env bash
# Builds both Debian packages from the release tree with CPack, once for all package tests.
set -euo pipefail
build=$1 version=$2
source "$(dirname "$0")/../e2e/common.sh"
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB --config CPackConfig.cmake >/dev/null)
arch=$(dpkg --print-architecture)
for package in bobblepip bobblepip-server; do
  [[ -f "$build/packages/${package}_${version}_${arch}.deb" ]] || fail "no ${package}_${version}_${arch}.deb in $build/packages"
done
ls -l "$build/packages"
