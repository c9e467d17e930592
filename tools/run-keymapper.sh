#!/usr/bin/env bash
# Builds one of the programs and starts it:
#   tools/run-keymapper.sh [classic] [--wine] [program options...]
# By default the native Linux program (GTK, preset linux); with --wine the Windows build under
# Wine. `classic` starts keymapper-classic. Without a DISPLAY both start a virtual X display
# first. Other options go to the program, e.g. --game-page http://127.0.0.1:8000/game.html.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh

program=keymapper
wine_build=0
options=()
for argument in "$@"; do
  case "$argument" in
    classic) program=keymapper-classic ;;
    --wine) wine_build=1 ;;
    *) options+=("$argument") ;;
  esac
done

# The program keeps its settings beside itself: give it a folder of its own.
if [ "$wine_build" = 1 ]; then
  cmake --preset windows >/dev/null
  cmake --build --preset windows -j "$(nproc)" --target "$program"
  run_dir=build/run/$program
  mkdir -p "$run_dir"
  cp "build/windows/apps/$program.exe" "$run_dir/"
  # shellcheck source=tools/wine-env.sh
  source tools/wine-env.sh
  # The virtual display and the Wine server started for this run go when the program ends.
  trap km_wine_env_stop EXIT
  echo "Starting $run_dir/$program.exe under Wine (DISPLAY=$DISPLAY)"
  cd "$run_dir"
  wine "./$program.exe" "${options[@]}"
else
  cmake --preset linux >/dev/null
  cmake --build --preset linux -j "$(nproc)" --target "$program"
  run_dir=build/run/linux-$program
  mkdir -p "$run_dir"
  cp "build/linux/apps/$program" "$run_dir/"
  # shellcheck source=tools/display-env.sh
  source tools/display-env.sh
  trap km_display_stop EXIT
  echo "Starting $run_dir/$program (DISPLAY=$DISPLAY)"
  cd "$run_dir"
  "./$program" "${options[@]}"
fi
