#!/usr/bin/env bash
# Cross-builds the Windows programs (preset "windows") and runs every Windows test program under
# Wine in a virtual X display. The exit code is the tests' result.
#   KM_WINDOWS_BUILD_DIR=<dir>  build somewhere other than the preset's build/windows
#   KM_TEST_TIMEOUT=<seconds>   per test program (default 900)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="$(realpath -m "${KM_WINDOWS_BUILD_DIR:-build/windows}")"
timeout_seconds="${KM_TEST_TIMEOUT:-900}"

cmake --preset windows -B "$build_dir" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"

export KM_WINE_BUILD_DIR="$build_dir"
# shellcheck source=tools/wine-env.sh
source tools/wine-env.sh
trap km_wine_env_stop EXIT

mapfile -t programs < <(find "$build_dir" -path "$WINEPREFIX" -prune -o -name '*_tests.exe' -print | sort)
if [[ ${#programs[@]} -eq 0 ]]; then
  echo "run-win32-tests: no test programs were built" >&2
  exit 1
fi

status=0
for program in "${programs[@]}"; do
  printf '\n--- %s (under Wine, display %s) ---\n' "$program" "$DISPLAY"
  if ! timeout --kill-after=30 "$timeout_seconds" wine "$program"; then
    echo "run-win32-tests: FAILED: $program" >&2
    status=1
  fi
done
exit "$status"
