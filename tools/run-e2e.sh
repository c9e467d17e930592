#!/usr/bin/env bash
# Cross-builds keymapper.exe, keymapper-classic.exe and the test helpers (preset "windows") and
# drives the two programs end to end under Wine: real windows, keys typed with xdotool, key
# presses read back from a small window that logs them. Each scenario runs in a folder of its
# own under build/e2e-output/, with its screenshots and logs. The exit code is the scenarios'.
#   KM_WINDOWS_BUILD_DIR=<dir>  build somewhere other than the preset's build/windows
#   KM_E2E_RUNS=<n>             run each scenario n times in a row (default 1)
#   KM_E2E_SCENARIOS="a b"      only these scenarios (default: keymapper classic input)
# Without DISPLAY it starts its own virtual screen of 1366 x 768, the size the layout checks
# and the scenarios' click points are worked out for.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="$(realpath -m "${KM_WINDOWS_BUILD_DIR:-build/windows}")"
output_dir="$(realpath -m build/e2e-output)"
runs="${KM_E2E_RUNS:-1}"
read -r -a scenarios <<<"${KM_E2E_SCENARIOS:-keymapper classic input}"

cmake --preset windows -B "$build_dir" >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target keymapper keymapper-classic key_target window_probe ui_blocker send_keys

rm -rf "$output_dir"
mkdir -p "$output_dir"

# Without DISPLAY a virtual screen of the size the layout checks and click points are made for.
KM_XVFB_SCREEN=1366x768x24
KM_XVFB_LOG="$output_dir/xvfb.log"
# shellcheck source=tools/display-env.sh
source tools/display-env.sh
stop_everything() {
  # Only what this script started: the Wine server of its own prefix (and with it every program
  # of that prefix), and its own X server.
  wineserver -k >/dev/null 2>&1 || true
  km_display_stop
}
trap stop_everything EXIT

# A prefix of its own, so that a Wine server left by another test run is never the one ended.
export WINEPREFIX="$build_dir/wineprefix-e2e"
export KM_WINE_BUILD_DIR="$build_dir"
# shellcheck source=tools/wine-env.sh
source tools/wine-env.sh
# Every exit opens the maker's web site; here it must not start a real browser.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winebrowser.exe=d"
export E2E_BUILD_DIR="$build_dir"

failed=()
for scenario in "${scenarios[@]}"; do
  for run in $(seq 1 "$runs"); do
    export E2E_RUN_DIR="$output_dir/$scenario-$run"
    mkdir -p "$E2E_RUN_DIR"
    printf '\n--- %s, run %s of %s (display %s) ---\n' "$scenario" "$run" "$runs" "$DISPLAY"
    if bash "tests/win32/e2e/$scenario.sh" 2>&1 | tee "$E2E_RUN_DIR/scenario.log"; then
      :
    else
      failed+=("$scenario-$run")
    fi
    # Whatever a failed run left behind must not meet the next one.
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w 2>/dev/null || true
  done
done

printf '\nrun-e2e: screenshots and logs in %s\n' "$output_dir"
if ((${#failed[@]})); then
  echo "run-e2e: FAILED: ${failed[*]}" >&2
  exit 1
fi
echo "run-e2e: all scenarios passed"
