#!/usr/bin/env bash
# Unpacks the release archive and starts each packed program under Wine, each from a folder of
# its own as a player would: keymapper must show its main window and its help window,
# keymapper-classic its main window (its folder holds a KeySetting.hh, so no first-run prompt).
# Leaves a screenshot of each in OUTPUT_DIR.
#   tests/package/start-packed.sh ARCHIVE OUTPUT_DIR
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 ARCHIVE OUTPUT_DIR" >&2; exit 2; }
archive=$(realpath "$1")
output=$(realpath -m "$2")
cd "$(dirname "$0")/../.."

rm -rf "$output"
mkdir -p "$output"
export KM_WINE_BUILD_DIR=$PWD/build/package
# A display and a Wine prefix of its own, never another run's.
unset DISPLAY
export WINEPREFIX=$KM_WINE_BUILD_DIR/wineprefix
# shellcheck source=tools/wine-env.sh
source tools/wine-env.sh
# Every exit opens the maker's web site; here it must not start a real browser.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winebrowser.exe=d"
started=()
stop() {
  local pid
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  km_wine_env_stop
}
trap stop EXIT

window_mapped() {
  local pattern
  # shellcheck disable=SC2016  # sed's own characters, not the shell's
  pattern="^$(printf '%s' "$1" | sed 's/[][\\.*^$()+?{}|]/\\&/g')\$"
  xdotool search --onlyvisible --name "$pattern" >/dev/null 2>&1
}

wait_window() {
  local deadline=$((SECONDS + 60))
  until window_mapped "$1"; do
    if ((SECONDS >= deadline)); then
      import -window root "$output/failure.png" 2>/dev/null || true
      echo "FAIL: $2 showed no window \"$1\" within 60 s" >&2
      exit 1
    fi
    sleep 0.2
  done
}

# program, then the windows it must show
start_packed() {
  local program=$1 folder=$output/${1%.exe}
  shift
  mkdir -p "$folder"
  unzip -q -j "$archive" "*/$program" -d "$folder"
  [ "$program" != keymapper-classic.exe ] || : >"$folder/KeySetting.hh"
  (cd "$folder" && exec wine "./$program" >"$output/${program%.exe}.log" 2>&1) &
  started+=("$!")
  local window
  for window in "$@"; do wait_window "$window" "$program"; done
  import -window root "$output/${program%.exe}.png"
  kill "${started[-1]}" 2>/dev/null || true
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w 2>/dev/null || true
  echo "started: $program showed: $*"
}

start_packed keymapper.exe "Vantorel V2.1版" "帮助信息（请认真查看！）"
start_packed keymapper-classic.exe "Vantorel V2.00Beat2版"
