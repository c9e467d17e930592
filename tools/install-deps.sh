#!/usr/bin/env bash
# Installs on Debian 12, from a minimal system up, what a command of this repository needs;
# does nothing when every package is there already. Each group is named for the command that
# needs it:
#   tools/install-deps.sh run-linux   tools/run-keymapper.sh (the native Linux program)
#   tools/install-deps.sh run-wine    tools/run-keymapper.sh --wine (the Windows program)
#   tools/install-deps.sh package     tools/package.sh (the release packages)
#   tools/install-deps.sh bench       bench/run.sh, bench/run-wine.sh, bench/x11/run.sh
#   tools/install-deps.sh all         tools/test-all.sh: every group (the default)
#   tools/install-deps.sh --list GROUP...   prints the groups' packages, one a line, instead
# One package a line, with what needs it.
set -euo pipefail

usage() {
  echo "usage: tools/install-deps.sh [--list] [run-linux|run-wine|package|bench|all]..." >&2
  exit 2
}

packages=()

# Building at all: CMake with the GNU compiler (its binutils strip the programs).
group_build() {
  packages+=(cmake g++ make)
}

# The native Linux programs (preset linux-release) and what they need to run: X11 and XTest,
# GTK 3 and WebKitGTK, a Chinese font for their texts, xdg-utils to open links in the system
# browser, and a virtual display when there is none.
group_run_linux() {
  group_build
  packages+=(
    pkg-config
    libx11-dev
    libxtst-dev
    libxi-dev
    libgtk-3-dev
    libwebkit2gtk-4.1-dev
    fonts-wqy-zenhei
    xdg-utils
    xvfb
  )
}

# The Windows programs, cross-built, and Wine (wine brings the wine, wineboot and wineserver
# commands) in a virtual display, with the Chinese font that Wine's prefix is pointed at.
group_run_wine() {
  group_build
  packages+=(
    mingw-w64
    g++-mingw-w64-x86-64-posix
    wine
    wine64
    xvfb
    fonts-wqy-zenhei
  )
}

# Release packages: both builds, the commit's time and files (git), the .deb's Depends
# (dpkg-shlibdeps, which CPack runs only where `file` tells it the programs' type), the zip
# written by Python.
group_package() {
  group_run_linux
  group_run_wine
  packages+=(git dpkg-dev file python3)
}

# The benchmarks: the native ones (Google Benchmark), the Windows build under Wine with its
# test programs (GoogleTest's sources) typed into with xdotool, and the X11 peer: a hotkey
# daemon that runs xdotool for each press.
group_bench() {
  group_run_linux
  group_run_wine
  packages+=(libbenchmark-dev libgtest-dev xdotool sxhkd)
}

# tools/test-all.sh: everything above, the tests' own libraries and tools.
group_all() {
  group_package
  group_bench
  packages+=(
    # the native tests
    libgtest-dev
    libgmock-dev
    # the fuzzer and the sanitizers; the format check and the shell scripts' check
    clang
    libclang-rt-14-dev
    clang-format
    shellcheck
    # the end-to-end runs: typed keys, screenshots, the windows' names
    xdotool
    imagemagick
    x11-utils
    # the GTK windows' tests under a window manager
    openbox
    # the release archive's checks: the archive unpacked
    unzip
  )
}

list_only=0
if [ "${1:-}" = --list ]; then
  list_only=1
  shift
fi
[ $# -gt 0 ] || set -- all
for group in "$@"; do
  case "$group" in
    run-linux) group_run_linux ;;
    run-wine) group_run_wine ;;
    package) group_package ;;
    bench) group_bench ;;
    all) group_all ;;
    *) usage ;;
  esac
done

mapfile -t packages < <(printf '%s\n' "${packages[@]}" | sort -u)
if [ "$list_only" = 1 ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
