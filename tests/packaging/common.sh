# Helpers shared by the package tests (sourced with the release tree as $1).
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/common.sh"

build=$1
version=$2
arch=$(dpkg --print-architecture)
game_deb=$build/packages/bobblepip_${version}_${arch}.deb
server_deb=$build/packages/bobblepip-server_${version}_${arch}.deb
[[ -f "$game_deb" && -f "$server_deb" ]] || fail "the packages are not built (DebianPackagesAreBuiltWithCPack)"

work=$(mktemp -d)
# Never across a mount point: a test's tree may hold one.
cleanup_work() { rm -rf --one-file-system "$work"; }
trap cleanup_work EXIT

# Unpacks both packages into one root, as dpkg would lay them out on a system.
unpack_packages() {  # unpack_packages ROOT
  mkdir -p "$1"
  dpkg-deb -x "$game_deb" "$1"
  dpkg-deb -x "$server_deb" "$1"
}

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# A short headless game on a fresh data folder; prints the game's summary line.
play_headless() {  # play_headless GAME DATA_DIR [FLAGS...]
  local game=$1 data=$2; shift 2
  "$game" --headless --frames 30 --seed 7 --data-dir "$data" "$@" 2>"$data.log" | head -n 1
}
