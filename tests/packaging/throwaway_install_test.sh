#!/usr/bin/env bash
# Installs, reinstalls, removes and purges both packages with dpkg in a throw-away root: an
# overlay of this system in a private mount namespace, with its own /dev on a tmpfs, so
# nothing reaches the real system. Skipped (exit 77) where the machine allows no mount
# namespace or overlay.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "SKIP: $*"; exit 77; }

if [[ "${3:-}" == --inside ]]; then
  # In the private namespace; its mounts end with it, so nothing here is cleaned up by hand.
  layers=$4
  [[ "$(readlink /proc/self/ns/mnt)" != "$(readlink /proc/1/ns/mnt)" ]] || { echo "not in a private mount namespace"; exit 1; }
  mount --make-rprivate /
  mount -t tmpfs tmpfs "$layers" || skip "no tmpfs mount in a mount namespace"
  mkdir "$layers/upper" "$layers/work" "$layers/root"
  mount -t overlay overlay -o "lowerdir=/,upperdir=$layers/upper,workdir=$layers/work" "$layers/root" \
    || skip "no overlay mount in a mount namespace"
  root=$layers/root
  [[ "$(findmnt -n -o FSTYPE "$root")" == overlay ]] || skip "the throw-away root is not an overlay"
  # A /dev of its own: only the nodes the package tools use, never the machine's.
  mount -t tmpfs -o mode=0755 tmpfs "$root/dev"
  for node in "null 1 3" "zero 1 5" "full 1 7" "random 1 8" "urandom 1 9" "tty 5 0"; do
    read -r name major minor <<<"$node"
    mknod -m 0666 "$root/dev/$name" c "$major" "$minor"
  done
  ln -s /proc/self/fd "$root/dev/fd"
  ln -s /proc/self/fd/0 "$root/dev/stdin"
  ln -s /proc/self/fd/1 "$root/dev/stdout"
  ln -s /proc/self/fd/2 "$root/dev/stderr"
  # An empty /run: no init system to reach, so the scripts only enable the unit.
  mount -t tmpfs -o mode=0755 tmpfs "$root/run"
  mount -t proc proc "$root/proc"
  exec chroot "$root" bash "$here/throwaway_steps.sh" "$1" "$2"
fi

source "$here/common.sh"
(( EUID == 0 )) || skip "dpkg needs root"
command -v unshare >/dev/null || skip "unshare is not installed"
unshare --mount --fork true 2>/dev/null || skip "this machine allows no mount namespace"
mkdir "$work/layers"
before=$(getent passwd bobblepip-server || true; ls -d /usr/games/bobblepip /var/lib/bobblepip-server 2>/dev/null || true)
status=0
unshare --mount --fork bash "$0" "$build" "$version" --inside "$work/layers" || status=$?
after=$(getent passwd bobblepip-server || true; ls -d /usr/games/bobblepip /var/lib/bobblepip-server 2>/dev/null || true)
[[ "$before" == "$after" ]] || fail "the throw-away install reached the real system"
[[ -z "$(ls -A "$work/layers")" ]] || fail "the throw-away layers outlived their namespace"
exit "$status"
