#!/usr/bin/env bash
# Builds the Windows programs and starts one of them: under Wine on Linux (in a virtual X display
# when there is no DISPLAY). `tools/run-keymapper.sh classic` starts keymapper-classic.exe.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh

program=keymapper
[ "${1:-}" = "classic" ] && program=keymapper-classic

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target "$program"

# The program keeps its settings beside itself: give it a folder of its own.
run_dir=build/run/$program
mkdir -p "$run_dir"
cp "build/windows/apps/$program.exe" "$run_dir/"

# shellcheck source=tools/wine-env.sh
source tools/wine-env.sh
# The virtual display and the Wine server started for this run go when the program ends.
trap km_wine_env_stop EXIT
echo "Starting $run_dir/$program.exe under Wine (DISPLAY=$DISPLAY)"
cd "$run_dir"
wine "./$program.exe"
