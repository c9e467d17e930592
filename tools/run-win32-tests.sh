#!/usr/bin/env bash
# Cross-builds the Windows programs (preset "windows"), checks that they import system DLLs only,
# and runs every Windows test program under Wine in a virtual X display, then the DPI tests once
# more in a Wine prefix set to 144 DPI. The exit code is the tests' result.
#   KM_WINDOWS_BUILD_DIR=<dir>  build somewhere other than the preset's build/windows
#   KM_TEST_TIMEOUT=<seconds>   per test program (default 900)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="$(realpath -m "${KM_WINDOWS_BUILD_DIR:-build/windows}")"
timeout_seconds="${KM_TEST_TIMEOUT:-900}"

cmake --preset windows -B "$build_dir" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"

# Statically linked: the programs must need no DLL beside them that Windows lacks.
status=0
printf '\n--- imports of the Windows programs ---\n'
tests/win32/imports_test.sh "$build_dir" || status=1

export KM_WINE_BUILD_DIR="$build_dir"
# shellcheck source=tools/wine-env.sh
source tools/wine-env.sh
trap km_wine_env_stop EXIT

mapfile -t programs < <(find "$build_dir" -name 'wineprefix*' -prune -o -name '*_tests.exe' -print | sort)
if [[ ${#programs[@]} -eq 0 ]]; then
  echo "run-win32-tests: no test programs were built" >&2
  exit 1
fi

for program in "${programs[@]}"; do
  printf '\n--- %s (under Wine, display %s) ---\n' "$program" "$DISPLAY"
  if ! timeout --kill-after=30 "$timeout_seconds" wine "$program"; then
    echo "run-win32-tests: FAILED: $program" >&2
    status=1
  fi
done

# The DPI tests once more at 150 %, in a prefix of their own set to 144 DPI, told what to expect
# so that a setting Wine ignored fails instead of passing at 96. Wine reads LogPixels when a
# process starts; its server is restarted after the change all the same.
dpi=144
dpi_program="$build_dir/tests/win32/km_win32_tests.exe"
if [[ -f "$dpi_program" ]]; then
  printf '\n--- %s, DPI tests at %s DPI (under Wine, display %s) ---\n' "$dpi_program" "$dpi" "$DISPLAY"
  if ! (
    export WINEPREFIX="$build_dir/wineprefix-${dpi}dpi"
    # shellcheck source=tools/wine-env.sh
    source tools/wine-env.sh
    trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
    if [[ ! -f "$WINEPREFIX/.km-dpi-$dpi" ]]; then
      wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
      wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
        /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
      wineserver -k >/dev/null 2>&1 || true
      wineserver -w
      touch "$WINEPREFIX/.km-dpi-$dpi"
    fi
    KM_EXPECTED_DPI="$dpi" timeout --kill-after=30 "$timeout_seconds" wine "$dpi_program" \
      --gtest_filter='Dpi*'
  ); then
    echo "run-win32-tests: FAILED: $dpi_program at $dpi DPI" >&2
    status=1
  fi
fi
exit "$status"
