#!/usr/bin/env bash
# Installs the Debian packages the game, its server, tools and tests need (--test: and what
# the tests use; --packages: and what building the Debian packages takes).
# As root it installs what is missing; otherwise it prints the exact command.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  libsqlite3-dev sqlite3 libcairo2-dev libfreetype-dev libpng-dev
  nlohmann-json3-dev libcpp-httplib-dev libcli11-dev libspdlog-dev libfmt-dev
  libboost1.74-dev prometheus-cpp-dev
  libgtest-dev libgmock-dev libbenchmark-dev libpq-dev libssl-dev
  fonts-noto-cjk
  xvfb xdotool x11-apps imagemagick
)
# Building the Debian packages, and checking them.
packaging=(help2man dpkg-dev lintian desktop-file-utils appstream systemd)
# The web build and its tests: toolchain, sources, fonts, art for the web, a browser.
web=(emscripten dpkg-dev fonttools unicode-data pngquant zopfli sox chromium python3-websockets)
case "${1:-}" in
  --test) packages+=(postgresql wrk curl python3 "${packaging[@]}" "${web[@]}") ;;
  --packages) packages+=("${packaging[@]}") ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
  echo "Missing packages. Install them with:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
