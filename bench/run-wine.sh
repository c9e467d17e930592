#!/usr/bin/env bash
# The Windows build under Wine, end to end, in one run and one table: from a key pressed at the
# X server (XTest, bench/x11/XTestInjector.cpp) to its WM_KEYDOWN in a separate target program
# (tests/win32/e2e/key_target.cpp), with no remapper (the floor), with the plainest remapper
# (bench/wine/naive_remapper.cpp: RegisterHotKey and SendInput) as the peer, with keymapper
# remapping J to C, and for a key each remapper leaves alone; keymapper's rows with its
# user-interface thread idle and held (a message hook of tests/win32/e2e/ui_blocker holds it). Then the
# pause errors at the target: the gaps between the arrivals of a sequence's steps minus the pause
# the sequence asks for, the immediate first key not counted. Afterwards the engine's own
# in-process figures of bench/wine. Usage: bench/run-wine.sh [build-dir] [--quick]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$here/build-bench-win}")"
native="$build-native"
quick="${2:-}"
presses=200
kicks=40
if [[ "$quick" == "--quick" ]]; then
  presses=20
  kicks=5
fi

"$here/tools/install-deps.sh" bench
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKM_BUILD_TESTS=ON \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build" -j"$(nproc)" \
  --target keymapper key_target naive_remapper ui_blocker window_probe km_bench_win32 >/dev/null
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
calibration="$(wine "$build/tests/win32/e2e/key_target.exe" --clock 500 2>/dev/null | tr -d '\r' |
  "$injector" calibrate)"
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

folder="$run_dir/keymapper"
mkdir -p "$folder"
cp "$build/apps/keymapper.exe" "$folder/"
# J attacks (C), K jump-kicks (X, C 50 ms later, C 300 ms after that), M plays 1, 2, 3 100 ms
# apart; U is bound to nothing.
{
  printf '[UserSetting]\r\n'
  for slot in $(seq 1 26); do
    case $slot in 1) v=74 ;; 3) v=75 ;; 26) v=77 ;; 24) v=49 ;; 23) v=50 ;; 22) v=51 ;; *) v=0 ;; esac
    printf 'key%d=%d\r\n' "$slot" "$v"
  done
} >"$folder/KeySetting.hh"
(cd "$folder" && exec wine ./keymapper.exe) >"$run_dir/keymapper.out" 2>&1 &
started+=("$!")
wait_window "帮助信息（请认真查看！）"
sleep 1
click "帮助信息（请认真查看！）" 180 418
wait_window "Vantorel V2.1版"
click "Vantorel V2.1版" 470 300
xdotool key F10
on_caption="正在进行改键    Vantorel V2.1版"
wait_window "$on_caption"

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
  sed -i '/^\[Options\]/,$d' "$folder/KeySetting.hh"
  printf '[Options]\r\nOnlyInGameWindow=%s\r\n' "$1" >>"$folder/KeySetting.hh"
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
