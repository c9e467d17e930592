#!/usr/bin/env bash
# The Windows build under Wine, end to end, in one run and one table: from a key pressed at the
# X server (XTest, bench/x11/XTestInjector.cpp) to its WM_KEYDOWN in a separate target program
# (tests/win32/e2e/key_target.cpp), with no remapper (the floor), with two peers: the plainest
# remapper (bench/wine/naive_remapper.cpp: RegisterHotKey and SendInput) and the minimal
# low-level-hook remapper (bench/wine/hook_remapper.cpp: a thread of its own, WH_KEYBOARD_LL,
# SendInput with a mark), with keymapper remapping J to C, and for a key each remapper leaves
# alone; keymapper's rows with its user-interface thread idle and held (a message hook of
# tests/win32/e2e/ui_blocker holds it). Then the first key after a start, one press per start of
# the hook peer and of keymapper, as rows of their own. Then the pause errors at the target: the
# gaps between the arrivals of a sequence's steps minus the pause the sequence asks for, the
# immediate first key not counted. Afterwards the engine's own in-process figures of bench/wine.
# Usage: bench/run-wine.sh [build-dir] [--quick]
#   KM_BENCH_BASELINE_EXE=<keymapper.exe>  an earlier build, measured in the same run (J and U)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$here/build-bench-win}")"
native="$build-native"
quick="${2:-}"
presses=200
kicks=40
starts=10
if [[ "$quick" == "--quick" ]]; then
  presses=20
  kicks=5
  starts=3
fi
baseline="${KM_BENCH_BASELINE_EXE:-}"

"$here/tools/install-deps.sh" bench
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKM_BUILD_TESTS=ON \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build" -j"$(nproc)" \
  --target keymapper key_target naive_remapper hook_remapper ui_blocker window_probe km_bench_win32 \
  >/dev/null
cmake -S "$here" -B "$native" -DCMAKE_BUILD_TYPE=Release -DKM_BUILD_TESTS=OFF >/dev/null
cmake --build "$native" -j"$(nproc)" --target xtest_injector >/dev/null
injector="$native/bench/x11/xtest_injector"

export KM_WINE_BUILD_DIR="$build"
# shellcheck source=tools/wine-env.sh
source "$here/tools/wine-env.sh"
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winebrowser.exe=d" # exit opens no browser here
run_dir="$build/bench-run"
rm -rf "$run_dir"
mkdir -p "$run_dir"
started=()
stop_all() {
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  km_wine_env_stop
}
trap stop_all EXIT

probe() { wine "$build/tests/win32/e2e/window_probe.exe" "$@" 2>/dev/null | tr -d '\r'; }
wait_window() {
  local _
  for _ in $(seq 1 300); do
    [[ "$(probe client "$1" | awk '{print $5}')" == visible ]] && return 0
    sleep 0.1
  done
  echo "run-wine: no window \"$1\"" >&2
  exit 1
}
click() {
  local left top
  read -r left top _ <<<"$(probe client "$1")"
  xdotool mousemove "$((left + $2))" "$((top + $3))" click 1
  sleep 0.3
}

echo "== $(date -u '+%Y-%m-%d %H:%M UTC'), nproc $(nproc), $(uname -sr), $(wine --version), display $DISPLAY, load $(cut -d' ' -f1-3 /proc/loadavg)"
# The clock check goes through a page both sides map: through a pipe, a loaded machine delays
# the readings by more than the check can tell apart.
exchange="$run_dir/clock.page"
truncate -s 4096 "$exchange"
wine "$build/tests/win32/e2e/key_target.exe" --clock "$(winepath -w "$exchange")" 2000 \
  >/dev/null 2>&1 &
clock_target=$!
started+=("$clock_target")
calibration="$("$injector" calibrate "$exchange" 2000)"
wait "$clock_target" 2>/dev/null || true
echo "== $(echo "$calibration" | head -n 1)"
case "$(echo "$calibration" | tail -n 1)" in
  "clock monotonic") export KM_BENCH_CLOCK=monotonic clock_name=CLOCK_MONOTONIC ;;
  "clock raw") export KM_BENCH_CLOCK=raw clock_name=CLOCK_MONOTONIC_RAW ;;
  *) echo "run-wine: the counter follows no Linux clock that the injector knows" >&2; exit 1 ;;
esac
echo "== stamps on $clock_name, the clock Wine's QueryPerformanceCounter reads; $presses presses a row, 50 ms apart"

arrivals="$run_dir/arrivals.log"
(cd "$run_dir" && exec wine "$build/tests/win32/e2e/key_target.exe" "$(winepath -w "$arrivals")") \
  >/dev/null 2>&1 &
started+=("$!")
wait_window km-key-target
target="km-key-target"
row() { click "$target" 20 80; "$injector" "$@"; }

"$injector" header
row latency "no remapper (floor): J → WM_KEYDOWN J" "$arrivals" j 74 "$presses" 50

wine "$build/bench/wine/naive_remapper.exe" >"$run_dir/naive.out" 2>&1 &
naive=$!
started+=("$naive")
for _ in $(seq 1 100); do grep -q ready "$run_dir/naive.out" 2>/dev/null && break; sleep 0.1; done
grep -q ready "$run_dir/naive.out" || { echo "run-wine: the naive remapper did not start" >&2; exit 1; }
row latency "naive remapper, J remapped to C: J → WM_KEYDOWN C" "$arrivals" j 67 "$presses" 50
row latency "naive remapper on, unmapped U: U → WM_KEYDOWN U" "$arrivals" u 85 "$presses" 50
kill "$naive"
wait "$naive" 2>/dev/null || true

# Starts the hook peer and returns once its hook is in; sets hook_peer to its process id.
start_hook_peer() {
  local _
  wine "$build/bench/wine/hook_remapper.exe" >"$run_dir/hook.out" 2>&1 &
  hook_peer=$!
  started+=("$hook_peer")
  for _ in $(seq 1 100); do grep -q ready "$run_dir/hook.out" 2>/dev/null && break; sleep 0.1; done
  grep -q ready "$run_dir/hook.out" || { echo "run-wine: the hook remapper did not start" >&2; exit 1; }
}
stop_program() {
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
start_hook_peer
row latency "hook remapper, J remapped to C: J → WM_KEYDOWN C" "$arrivals" j 67 "$presses" 50
row latency "hook remapper on, unmapped U: U → WM_KEYDOWN U" "$arrivals" u 85 "$presses" 50
stop_program "$hook_peer"

on_caption="正在进行改键    Vantorel V2.1版"
# Starts the keymapper.exe $1 in a folder of its own ($2) and remap mode in it; sets keymapper to
# its process id and keymapper_folder to the folder.
start_keymapper() {
  local folder="$run_dir/$2"
  keymapper_folder="$folder"
  rm -rf "$folder"
  mkdir -p "$folder"
  cp "$1" "$folder/keymapper.exe"
  # J attacks (C), K jump-kicks (X, C 50 ms later, C 300 ms after that), M plays 1, 2, 3 100 ms
  # apart; U is bound to nothing.
  {
    printf '[UserSetting]\r\n'
    for slot in $(seq 1 26); do
      case $slot in 1) v=74 ;; 3) v=75 ;; 26) v=77 ;; 24) v=49 ;; 23) v=50 ;; 22) v=51 ;; *) v=0 ;; esac
      printf 'key%d=%d\r\n' "$slot" "$v"
    done
  } >"$folder/KeySetting.hh"
  (cd "$folder" && exec wine ./keymapper.exe) >"$folder.out" 2>&1 &
  keymapper=$!
  started+=("$keymapper")
  wait_window "帮助信息（请认真查看！）"
  sleep 1
  click "帮助信息（请认真查看！）" 180 418
  wait_window "Vantorel V2.1版"
  click "Vantorel V2.1版" 470 300
  xdotool key F10
  wait_window "$on_caption"
}

# The first key after a start: each start answers one press, the first key it gets.
first_key_rows() {
  local samples="$run_dir/first-hook.txt" start
  : >"$samples"
  for start in $(seq 1 "$starts"); do
    start_hook_peer
    click "$target" 20 80
    "$injector" first "$arrivals" j 67 "$samples"
    stop_program "$hook_peer"
  done
  "$injector" row "hook remapper, first J after its start ($starts starts)" "$samples" "$starts"
  samples="$run_dir/first-keymapper.txt"
  : >"$samples"
  for start in $(seq 1 "$starts"); do
    start_keymapper "$build/apps/keymapper.exe" "keymapper-start-$start"
    click "$target" 20 80
    "$injector" first "$arrivals" j 67 "$samples"
    stop_program "$keymapper"
  done
  "$injector" row "keymapper, first J after its start and remap mode's ($starts starts)" \
    "$samples" "$starts"
}
first_key_rows

if [[ -n "$baseline" ]]; then
  start_keymapper "$baseline" keymapper-baseline
  row latency "earlier keymapper build, J remapped to C: J → WM_KEYDOWN C" "$arrivals" j 67 "$presses" 50
  row latency "earlier keymapper build on, unmapped U: U → WM_KEYDOWN U" "$arrivals" u 85 "$presses" 50
  stop_program "$keymapper"
fi

start_keymapper "$build/apps/keymapper.exe" keymapper

remap_rows() {
  local state="$1"
  row latency "keymapper, J remapped to C, UI thread $state: J → WM_KEYDOWN C" "$arrivals" j 67 "$presses" 50
  row latency "keymapper on, unmapped U, UI thread $state: U → WM_KEYDOWN U" "$arrivals" u 85 "$presses" 50
}
gap_rows() {
  local state="$1"
  row gaps "jump kick X, C, C (50/300 ms), UI thread $state: arrival gap − pause" \
    "$arrivals" k 88,67,67 50,300 "$kicks" 600
  row gaps "sequence 1, 2, 3 (100/100 ms), UI thread $state: arrival gap − pause" \
    "$arrivals" m 49,50,51 100,100 "$kicks" 500
}
remap_rows idle
gap_rows idle

# The option of remapping only in keymapper's window, read at F10: the target is another
# program, so J now passes to it as J, beside the floor's J; U is bound to nothing either way.
only_in_our_window() { # 1 or 0
  sed -i '/^\[Options\]/,$d' "$keymapper_folder/KeySetting.hh"
  printf '[Options]\r\nOnlyInGameWindow=%s\r\n' "$1" >>"$keymapper_folder/KeySetting.hh"
  click "$on_caption" 470 300
  xdotool key F10
  sleep 1
}
only_in_our_window 1
row latency "keymapper, only in its window, another program in front: J → WM_KEYDOWN J" \
  "$arrivals" j 74 "$presses" 50
row latency "keymapper on, only in its window, unmapped U: U → WM_KEYDOWN U" "$arrivals" u 85 "$presses" 50
only_in_our_window 0

hold_ms=$((presses * 2 * 50 + kicks * 1100 + 10000))
wine "$build/tests/win32/e2e/ui_blocker.exe" "$on_caption" "$hold_ms" >"$run_dir/blocker.out" 2>&1 &
started+=("$!")
for _ in $(seq 1 100); do grep -q blocking "$run_dir/blocker.out" 2>/dev/null && break; sleep 0.1; done
grep -q blocking "$run_dir/blocker.out" || { echo "run-wine: the UI thread could not be held" >&2; exit 1; }
remap_rows "held"
gap_rows "held"

echo "== in-process figures of the input thread's timer (bench/wine)"
timeout --kill-after=10 300 wine "$build/bench/wine/km_bench_win32.exe" ${quick:+"$quick"}
