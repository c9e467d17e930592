#!/usr/bin/env bash
# Builds the release packages into dist/ and prints each one's SHA-256:
#   windows  keymapper-<version>-windows-x64.zip: the Windows programs, optimised, stripped and
#            statically linked, in one folder with the player's guide 使用说明.txt;
#   deb      keymapper_<version>-1_amd64.deb: the Linux programs with their .desktop files and
#            icons, for `apt install ./keymapper_<version>-1_amd64.deb` on Debian 12.
#
# The same commit gives the same zip, wherever it is checked out and built: the programs are
# linked without a time stamp and without the source path, and every entry of the archive
# carries the commit's time (or SOURCE_DATE_EPOCH when set), in a fixed order with fixed modes.
# The .deb's files carry that time too.
#
#   tools/package.sh [windows|deb|all] [--build-dir DIR] [--out-dir DIR]    (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: tools/package.sh [windows|deb|all] [--build-dir DIR] [--out-dir DIR]" >&2; exit 2; }
what=all
build_root=build/package
out_dir=dist
while [ $# -gt 0 ]; do
  case "$1" in
    windows | deb | all) what=$1; shift ;;
    --build-dir) [ $# -ge 2 ] || usage; build_root=$2; shift 2 ;;
    --out-dir) [ $# -ge 2 ] || usage; out_dir=$2; shift 2 ;;
    *) usage ;;
  esac
done

build_root=$(realpath -m "$build_root")
out_dir=$(realpath -m "$out_dir")
tools/install-deps.sh package

version=$(sed -n 's/^project(keymapper VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "no version in CMakeLists.txt's project()" >&2; exit 1; }

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
  if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    echo "warning: uncommitted changes are packed, so the packages match no commit" >&2
  fi
fi
export SOURCE_DATE_EPOCH
mkdir -p "$out_dir"

# Each package is built afresh, so that nothing of an earlier configuration or build gets in.
package_windows() {
  local build=$build_root/windows archive=$out_dir/keymapper-$version-windows-x64.zip
  rm -rf "$build"
  LDFLAGS="-s -Wl,--no-insert-timestamp" CXXFLAGS="-ffile-prefix-map=$PWD=." \
    cmake -S . -B "$build" --toolchain cmake/mingw-w64-x86_64.cmake \
      -DCMAKE_BUILD_TYPE=Release -DKM_BUILD_TESTS=OFF -DKM_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build" -j "$(nproc)" --target keymapper keymapper-classic >/dev/null
  python3 tools/make-zip.py "$archive" "keymapper-$version" \
    "$build/apps/keymapper.exe" "$build/apps/keymapper-classic.exe" \
    packaging/windows/使用说明.txt
  sha256sum "$archive"
}

package_deb() {
  local build=$build_root/linux
  rm -rf "$build"
  CXXFLAGS="-ffile-prefix-map=$PWD=." \
    cmake --preset linux -B "$build" -DCMAKE_BUILD_TYPE=Release -DKM_BUILD_TESTS=OFF \
      -DKM_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build" -j "$(nproc)" >/dev/null
  (cd "$build" && cpack -G DEB -B "$build/cpack" >/dev/null)
  local deb
  for deb in "$build"/cpack/keymapper_*.deb; do
    [ -e "$deb" ] || { echo "cpack wrote no .deb" >&2; exit 1; }
    mv "$deb" "$out_dir/"
    sha256sum "$out_dir/$(basename "$deb")"
  done
}

case "$what" in
  windows) package_windows ;;
  deb) package_deb ;;
  all) package_windows; package_deb ;;
esac
