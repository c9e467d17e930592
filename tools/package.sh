#!/usr/bin/env bash
# Builds the Windows programs for release (optimised, stripped, statically linked) and packs
# them with the player's guide into dist/keymapper-<version>-windows-x64.zip, then prints the
# archive's SHA-256.
#
# The same commit gives the same bytes, wherever it is checked out and built: the programs are
# linked without a time stamp and without the source path, and every entry of the archive
# carries the commit's time (or SOURCE_DATE_EPOCH when set), in a fixed order with fixed modes.
#
#   tools/package.sh [--build-dir DIR] [--out-dir DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build/package/windows
out_dir=dist
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build_dir=$2; shift 2 ;;
    --out-dir) out_dir=$2; shift 2 ;;
    *) echo "usage: tools/package.sh [--build-dir DIR] [--out-dir DIR]" >&2; exit 2 ;;
  esac
done

tools/install-deps.sh

version=$(sed -n 's/^project(keymapper VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "no version in CMakeLists.txt's project()" >&2; exit 1; }

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
  if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    echo "warning: uncommitted changes are packed, so the archive matches no commit" >&2
  fi
fi
export SOURCE_DATE_EPOCH

# A fresh build every time: nothing of an earlier configuration or build gets into the programs.
rm -rf "$build_dir"
LDFLAGS="-s -Wl,--no-insert-timestamp" CXXFLAGS="-ffile-prefix-map=$PWD=." \
  cmake -S . -B "$build_dir" --toolchain cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DKM_BUILD_TESTS=OFF -DKM_BUILD_BENCH=OFF >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target keymapper keymapper-classic >/dev/null

archive=$out_dir/keymapper-$version-windows-x64.zip
mkdir -p "$out_dir"
python3 tools/make-zip.py "$archive" "keymapper-$version" \
  "$build_dir/apps/keymapper.exe" "$build_dir/apps/keymapper-classic.exe" \
  packaging/windows/使用说明.txt
sha256sum "$archive"
