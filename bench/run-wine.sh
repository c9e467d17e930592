#!/usr/bin/env bash
# Cross-builds the Windows benchmark (tests/win32/bench, with the Windows backend it measures) and
# runs it under Wine, in a virtual X display of its own when DISPLAY is unset. xdotool types the
# physical presses. Usage: bench/run-wine.sh [build-dir] [--quick]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$here/build-bench-win}")"
quick="${2:-}"

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKM_BUILD_BENCH=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build" -j"$(nproc)" --target km_bench_win32 >/dev/null

export KM_WINE_BUILD_DIR="$build"
# shellcheck source=tools/wine-env.sh
source "$here/tools/wine-env.sh"
trap km_wine_env_stop EXIT
if [[ -z "${KM_XDOTOOL:-}" ]]; then
  echo "run-wine: xdotool is missing, the hotkey latency round is skipped" >&2
fi

echo "== $(date -u '+%Y-%m-%d %H:%M UTC'), nproc $(nproc), $(uname -sr), $(wine --version), display $DISPLAY"
# A stalled Wine must not hold the run forever; the full run takes about a minute.
timeout --kill-after=10 300 wine "$build/tests/win32/bench/km_bench_win32.exe" $quick
