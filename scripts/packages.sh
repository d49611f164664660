#!/usr/bin/env bash
# Installs what is missing, builds the release tree and packs the Debian packages of the game
# and the service into build/release/packages/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --packages
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)" --target bobblepip bobblepip-server bobblepip_packaging_files
rm -rf build/release/packages
(cd build/release && cpack -G DEB --config CPackConfig.cmake)
