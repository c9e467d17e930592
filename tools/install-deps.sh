#!/usr/bin/env bash
# Installs what building, testing and running need on Debian 12, from a minimal system up; does
# nothing when every package is there already. One package a line, grouped by what needs it.
set -euo pipefail

packages=(
  # native build and its tests
  cmake
  g++
  make
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  # the Linux edition: X11 and XTest, GTK 3 and WebKitGTK (preset linux)
  libx11-dev
  libxtst-dev
  pkg-config
  libgtk-3-dev
  libwebkit2gtk-4.1-dev
  # the fuzzer and the sanitizers; the format check
  clang
  libclang-rt-14-dev
  clang-format
  # the Windows programs, cross-built
  mingw-w64
  g++-mingw-w64-x86-64-posix
  # running them: Wine (wine brings the wine, wineboot and wineserver commands) in a virtual display
  wine
  wine64
  xvfb
  xdotool
  imagemagick
  x11-utils
  fonts-wqy-zenhei
  # the release archive's checks: the checkout's files and commit time, the archive unpacked
  git
  unzip
  # tools
  python3
  # the X11 benchmark's peer: a hotkey daemon that runs xdotool for each press
  sxhkd
  # release packages: the commit's time and files (git), the .deb's Depends (dpkg-shlibdeps,
  # which CPack runs only where `file` tells it the programs' type), unpacking the zip to start
  # its programs
  git
  dpkg-dev
  file
  unzip
)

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
