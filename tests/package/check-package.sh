#!/usr/bin/env bash
# Builds the Windows release archive twice, each from clean build folders: once from this
# checkout and once from a copy of it at another path. Both archives must have the same bytes,
# the archive must pass check_archive.py (contents, imports, version resources, and neither
# checkout's source or build path inside the programs), and the packed programs must start
# under Wine (start-packed.sh; screenshots in build/package/started/).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
work=$(mktemp -d "${TMPDIR:-/tmp}/keymapper-package-check.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The copy has no history of its own, so both builds take the time from this checkout.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export SOURCE_DATE_EPOCH

mkdir "$work/copy"
git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$work/copy"

tools/package.sh windows --build-dir "$work/build-here" --out-dir "$work/here"
(cd "$work/copy" && tools/package.sh windows --build-dir "$work/build-copy" --out-dir "$work/copy-out")

archive=$(basename "$work"/here/*.zip)
if ! cmp "$work/here/$archive" "$work/copy-out/$archive"; then
  echo "FAIL: the two builds gave different archives" >&2
  exit 1
fi
python3 tests/package/check_archive.py "$work/here/$archive" "$root" \
  "$work/copy" "$work/build-here" "$work/build-copy"
tests/package/start-packed.sh "$work/here/$archive" build/package/started
echo "PASS: $archive is reproducible and holds what a player needs"
