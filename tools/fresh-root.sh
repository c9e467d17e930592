#!/usr/bin/env bash
# shellcheck disable=SC2317  # cleanup and the functions it calls run from the EXIT trap
# tools/fresh-root.sh [--keep] [--] COMMAND...
#
# Runs COMMAND in a brand-new minimal Debian 12 root, as on a machine that has never seen the
# project: debootstrap's minbase of bookworm, nothing of this machine's installed packages, and at
# /src a clean clone of this checkout's committed HEAD (uncommitted work is left out). CI runs the
# test command this way (.ci/run), so that a package missing from tools/install-deps.sh fails:
#
#   sudo tools/fresh-root.sh tools/test-all.sh
#
# Needs root (chroot, mounts). Kept on this machine between runs, under KM_FRESH_ROOT_CACHE
# (default /var/tmp/keymapper-fresh-root):
#   bookworm-minbase.tar  the base system, made once with debootstrap from the mirror apt uses;
#   debs/                 every .deb a run downloaded. A run starts with them in the root's apt
#                         cache, so a warm run downloads nothing, yet installs every package anew.
# The root itself lives under that folder while it runs and is removed afterwards, mounts first,
# on every way out (--keep leaves it, unmounted, for a look). Inside, KM_FRESH_ROOT holds the
# root's path on this machine. COMMAND's output goes to the terminal; the exit status is
# COMMAND's (2 when the root could not be made).
set -euo pipefail

keep=0
while [[ $# -gt 0 ]]; do
  case "$1" in
    --keep) keep=1; shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[[ $# -gt 0 ]] || { echo "usage: fresh-root.sh [--keep] [--] COMMAND..." >&2; exit 2; }
[[ "$(id -u)" -eq 0 ]] || { echo "fresh-root: needs root (chroot and mounts)" >&2; exit 2; }

fail() { echo "fresh-root: $*" >&2; exit 2; }

checkout=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
commit=$(git -C "$checkout" rev-parse --verify HEAD) || fail "$checkout is not a git checkout with a commit"
cache="${KM_FRESH_ROOT_CACHE:-/var/tmp/keymapper-fresh-root}"
base="$cache/bookworm-minbase.tar"
debs="$cache/debs"
mkdir -p "$cache" "$debs"

# The mirror apt on this machine already uses (deb822 sources first, then the one-line format).
apt_mirror() {
  local mirror=""
  mirror=$(awk '/^URIs:/ { print $2; exit }' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
  if [[ -z "$mirror" && -f /etc/apt/sources.list ]]; then
    mirror=$(awk '/^deb / { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' \
      /etc/apt/sources.list)
  fi
  echo "${mirror:-http://deb.debian.org/debian}"
}

# Made once; a lock keeps two first runs from making it at the same time.
make_base() {
  [[ -s "$base" ]] && return 0
  command -v debootstrap >/dev/null ||
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap >/dev/null ||
    fail "debootstrap is not installed and could not be installed"
  local mirror staging
  mirror=$(apt_mirror)
  staging=$(mktemp -d "$cache/base.XXXXXX")
  # A half-made base system does not outlive a failure or a signal.
  trap 'rm -rf --one-file-system "$staging" "$staging.log" "$base.part"' EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  echo "fresh-root: making the base system from $mirror (once)" >&2
  if ! debootstrap --variant=minbase bookworm "$staging" "$mirror" >"$staging.log" 2>&1; then
    cp "$staging.log" "$cache/debootstrap-failed.log" 2>/dev/null || true
    fail "debootstrap failed, see $cache/debootstrap-failed.log"
  fi
  # The base system's own downloads are not wanted in every root.
  rm -f "$staging"/var/cache/apt/archives/*.deb
  tar -C "$staging" -cf "$base.part" . && mv "$base.part" "$base"
  rm -rf --one-file-system "$staging" "$staging.log"
  trap - EXIT INT TERM
}
exec 9>"$cache/base.lock"
flock 9
make_base
flock -u 9

root=$(mktemp -d "$cache/root.XXXXXX")
mounted=()

mounts_below_root() { awk -v r="$root" '$5 == r || index($5, r "/") == 1 { print $5 }' /proc/self/mountinfo; }

# Programs that COMMAND left running inside the root would keep its mounts busy: end them, found
# by the root they run in.
end_processes_in_root() {
  local link pid
  for link in /proc/[0-9]*/root; do
    pid=${link#/proc/}
    pid=${pid%/root}
    [[ "$pid" != "$$" && "$(readlink "$link" 2>/dev/null)" == "$root" ]] && kill -KILL "$pid" 2>/dev/null
  done
  return 0
}

cleanup() {
  local status=$? i
  trap - EXIT INT TERM HUP
  end_processes_in_root
  save_downloads
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[$i]}" 2>/dev/null || umount -l "${mounted[$i]}" 2>/dev/null || true
  done
  # Never remove a folder that still has something mounted below it: /tmp/.X11-unix is this
  # machine's own.
  if [[ -n "$(mounts_below_root)" ]]; then
    echo "fresh-root: still mounted below $root, left in place:" >&2
    mounts_below_root >&2
    [[ $status -ne 0 ]] || status=2
  elif [[ $keep -eq 1 ]]; then
    echo "fresh-root: kept $root" >&2
  else
    rm -rf --one-file-system "$root"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# Hard links where the root and the cache share a file system, so that handing the cached .debs
# in and the new ones back costs no copying.
save_downloads() {
  local archives="$root/var/cache/apt/archives"
  [[ -d "$archives" ]] || return 0
  cp -ln "$archives"/*.deb "$debs"/ 2>/dev/null || cp -n "$archives"/*.deb "$debs"/ 2>/dev/null || true
}

mount_into_root() { # <type or --bind> <source> <target below the root> [options]
  local kind=$1 source=$2 target="$root$3"
  shift 3
  mkdir -p "$target"
  if [[ "$kind" == --bind ]]; then
    mount --bind "$source" "$target" "$@"
  else
    mount -t "$kind" "$source" "$target" "$@"
  fi
  mounted+=("$target")
}

tar -C "$root" -xf "$base"
# mktemp's 0700 (of the root and of the base system's staging folder, which the tar keeps): as
# the root's / it must let ordinary users inside reach their programs.
chmod 0755 "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
mkdir -p "$root/var/cache/apt/archives/partial"
cp -l "$debs"/*.deb "$root/var/cache/apt/archives/" 2>/dev/null ||
  cp "$debs"/*.deb "$root/var/cache/apt/archives/" 2>/dev/null || true
printf '%s\n' 'APT::Keep-Downloaded-Packages "true";' 'Binary::apt::APT::Keep-Downloaded-Packages "true";' \
  >"$root/etc/apt/apt.conf.d/90keep-downloads"

git clone --quiet --no-checkout "$checkout" "$root/src"
git -C "$root/src" -c advice.detachedHead=false checkout --quiet "$commit"

mount_into_root proc proc /proc
mount_into_root sysfs sys /sys
mount_into_root --bind /dev /dev
mount_into_root devpts devpts /dev/pts -o newinstance,ptmxmode=0666
mount_into_root tmpfs tmpfs /dev/shm -o mode=1777
mount_into_root tmpfs tmpfs /tmp -o mode=1777
# X servers share one namespace of abstract sockets with this machine: the root sees the displays
# taken here, so that a display picker inside does not choose one of them.
mkdir -p /tmp/.X11-unix && chmod 1777 /tmp/.X11-unix
mount_into_root --bind /tmp/.X11-unix /tmp/.X11-unix

# In the background and waited for, so that a signal to this script ends the run at once (the
# cleanup then ends what still runs in the root) instead of after COMMAND.
chroot "$root" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 KM_FRESH_ROOT="$root" \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  bash -c 'cd /src && exec "$@"' fresh-root "$@" <&0 &
status=0
wait $! || status=$?
exit "$status"
