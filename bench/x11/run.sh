#!/usr/bin/env bash
# Builds the X11 benchmark in Release and runs it on a virtual display of its own (no window
# manager), so that its grabs and typed keys never reach a desktop. Usage: bench/x11/run.sh [build-dir]
# KM_BENCH_ONLY=timeline: only the rows of the timeline window.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-"$here/build-bench"}
"$here/tools/install-deps.sh" bench
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKM_BUILD_TESTS=OFF -DKM_BUILD_BENCH=ON -DKM_GTK=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target km_bench_x11 km_bench_page_target
unset DISPLAY
# shellcheck source=tools/display-env.sh
source "$here/tools/display-env.sh"
trap km_display_stop EXIT
echo "== $(date -u '+%Y-%m-%d %H:%M UTC'), nproc $(nproc), $(uname -sr), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== Xvfb $(dpkg-query -W -f='${Version}' xvfb 2>/dev/null), sxhkd $(sxhkd -v 2>&1), $(xdotool version 2>&1)"
"$build/bench/x11/km_bench_x11" "$build/bench/x11/km_bench_page_target" "${KM_BENCH_ONLY:-}"
