#!/bin/sh
# Builds the benchmarks in Release and runs them. Usage: bench/run.sh [build-dir] [--quick]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build-bench"}
quick=${2:-}
"$here/tools/install-deps.sh" bench
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKM_BUILD_TESTS=OFF -DKM_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target km_bench_latency km_bench_timing km_bench_settings_file
echo "== $(date -u '+%Y-%m-%d %H:%M UTC'), nproc $(nproc), $(uname -sr)"
echo "== engine only, in process: press handed to the remap handler → its first sendKeys call (keys dropped)"
if [ "$quick" = "--quick" ]; then
  "$build/bench/km_bench_latency" --benchmark_min_time=0.05
else
  "$build/bench/km_bench_latency"
fi
echo "== sendKeys call − planned moment on LoopScheduler (CLOCK_MONOTONIC), keys dropped, first call of each sequence included"
"$build/bench/km_bench_timing" ${quick:+"$quick"}
echo "== settings files on the real disk (/tmp): the user-interface thread's time per operation"
"$build/bench/km_bench_settings_file" ${quick:+"$quick"}
