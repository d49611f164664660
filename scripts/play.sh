#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it; extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBOBBLEPIP_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build/release -j "$(nproc)" --target bobblepip
exec ./build/release/app/bobblepip "$@"
