#!/usr/bin/env bash
# Builds one of the programs and starts it:
#   tools/run-keymapper.sh [classic] [--wine] [program options...]
# By default the native Linux program (GTK, preset linux-release); with --wine the Windows build
# under Wine (preset windows-release). Both builds are optimised and stripped, and only what
# running that edition needs is installed (tools/install-deps.sh run-linux or run-wine).
# `classic` starts keymapper-classic. Without a DISPLAY both start a virtual X display first.
# Other options go to the program, e.g. --game-page http://127.0.0.1:8000/game.html.
set -euo pipefail
cd "$(dirname "$0")/.."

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

# Each edition runs from one folder of its own, as a player's unpacked copy does: both programs
# of an edition sit side by side there and share the settings files beside them.
if [ "$wine_build" = 1 ]; then
  tools/install-deps.sh run-wine
  cmake --preset windows-release >/dev/null
  cmake --build --preset windows-release -j "$(nproc)" --target "$program"
  run_dir=build/run/windows
  mkdir -p "$run_dir"
  install -m 0755 "build/windows-release/apps/$program.exe" "$run_dir/"
  # shellcheck source=tools/wine-env.sh
  source tools/wine-env.sh
  # The virtual display and the Wine server started for this run go when the program ends.
  trap km_wine_env_stop EXIT
  echo "Starting $run_dir/$program.exe under Wine (DISPLAY=$DISPLAY)"
  cd "$run_dir"
  wine "./$program.exe" "${options[@]}"
else
  tools/install-deps.sh run-linux
  cmake --preset linux-release >/dev/null
  cmake --build --preset linux-release -j "$(nproc)" --target "$program"
  run_dir=build/run/linux
  mkdir -p "$run_dir"
  install -m 0755 "build/linux-release/apps/$program" "$run_dir/"
  # shellcheck source=tools/display-env.sh
  source tools/display-env.sh
  trap km_display_stop EXIT
  echo "Starting $run_dir/$program (DISPLAY=$DISPLAY)"
  cd "$run_dir"
  "./$program" "${options[@]}"
fi
