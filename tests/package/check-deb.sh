#!/usr/bin/env bash
# The Debian package's install, start and remove cycle in a brand-new Debian 12 root
# (tools/fresh-root.sh, which needs root): builds the package with tools/package.sh unless one
# is given, hands it and deb-in-fresh-root.sh to the root through standard input, and writes the
# screenshots of the programs' main windows to build/package/deb-check/.
#   tests/package/check-deb.sh [DEB]
set -euo pipefail
cd "$(dirname "$0")/../.."
output=build/package/deb-check
rm -rf "$output"
mkdir -p "$output"

if [ $# -ge 1 ]; then
  deb=$(realpath "$1")
else
  tools/package.sh deb --out-dir "$output/dist" >/dev/null
  deb=$(realpath "$output"/dist/keymapper_*.deb)
fi
parcel=$(mktemp -d)
trap 'rm -rf "$parcel"' EXIT
cp "$deb" tests/package/deb-in-fresh-root.sh tools/display-env.sh "$parcel/"

set +e
tar -C "$parcel" -cf - . |
  tools/fresh-root.sh bash -c 'mkdir /tmp/parcel && tar -C /tmp/parcel -xf - &&
    exec bash /tmp/parcel/deb-in-fresh-root.sh /tmp/parcel/'"$(basename "$deb")" 2>&1 |
  awk -v out="$output" '
    /^screenshot / { file = out "/" $2 ".png.b64"; next }
    /^end of screenshot$/ { close(file); file = ""; next }
    file != "" { print > file; next }
    { print; fflush() }' | tee "$output/log.txt"
status=${PIPESTATUS[1]}
set -e
for shot in "$output"/*.png.b64; do
  [ -e "$shot" ] || continue
  base64 -d "$shot" >"${shot%.b64}" && rm "$shot"
done
exit "$status"
