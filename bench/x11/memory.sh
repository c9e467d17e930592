#!/usr/bin/env bash
# Memory of the Linux programs beside the plainest WebKitGTK window (one view, the same page),
# each with every process it starts, from its start until its main window shows and its pages
# have had SETTLE seconds to load, on a virtual display of its own:
#   bench/x11/memory.sh [--runs N] [--settle S] [--also LABEL=PROGRAM]... [build-dir]
# --also adds a row for another build of keymapper (an earlier one, to compare). The game pane
# shows a local page (--game-page); the advert and news panes load their own addresses.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
runs=5
settle=5
also=()
build="$here/build/bench-memory"
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --settle) settle=$2; shift 2 ;;
    --also) also+=("$2"); shift 2 ;;
    *) build=$1; shift ;;
  esac
done

"$here/tools/install-deps.sh" bench
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKM_GTK=ON -DKM_BUILD_TESTS=OFF \
  -DKM_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target keymapper keymapper-classic km_one_view_peer >/dev/null

work=$(mktemp -d)
unset DISPLAY
# shellcheck source=tools/display-env.sh
source "$here/tools/display-env.sh"
trap 'km_display_stop; rm -rf "$work"' EXIT

# A page with some of a game's work: a canvas drawn every frame, text, a form.
page="$work/game.html"
cat >"$page" <<'HTML'
<!doctype html><meta charset="utf-8"><title>game</title>
<body style="margin:0;background:#123;color:#eee;font:14px sans-serif">
<canvas id="c" width="900" height="500"></canvas><p>Zenkaro</p><input placeholder="chat">
<script>
var c = document.getElementById('c').getContext('2d'), t = 0;
function frame() {
  t++; c.fillStyle = '#123'; c.fillRect(0, 0, 900, 500);
  for (var i = 0; i < 200; i++) {
    c.fillStyle = 'hsl(' + (i * 7 + t) % 360 + ',70%,60%)';
    c.fillRect((i * 37 + t * 3) % 900, (i * 53 + t) % 500, 12, 12);
  }
  requestAnimationFrame(frame);
}
frame();
</script>
HTML

subject() { # <label> <program file> <caption> [arguments...]
  local label=$1 program=$2 caption=$3 folder
  shift 3
  folder="$work/$(basename "$program")-$RANDOM"
  mkdir -p "$folder"
  cp "$program" "$folder/"
  python3 "$here/bench/x11/memory.py" "$runs" "$settle" "$label" "$caption" "$folder" -- \
    "./$(basename "$program")" "$@"
}

echo "== $(date -u '+%Y-%m-%d %H:%M UTC'), nproc $(nproc), $(uname -sr), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== WebKitGTK $(pkg-config --modversion webkit2gtk-4.1), GTK $(pkg-config --modversion gtk+-3.0), Xvfb; PSS and USS summed over the program and the processes below it, $settle s after its main window shows"
echo
echo "| program | web processes | processes | PSS | USS | RSS (summed) | peak PSS | window shown after | runs |"
echo "|---|---|---|---|---|---|---|---|---|"
subject "one WebKitGTK view (the peer)" "$build/bench/x11/km_one_view_peer" "one view" \
  "file://$page" ./browser-data 1
subject "one WebKitGTK view, painted in software as the panes are" \
  "$build/bench/x11/km_one_view_peer" "one view" "file://$page" ./browser-data 1 software
subject "keymapper" "$build/apps/keymapper" "Vantorel V2.1版" --game-page "file://$page"
for extra in "${also[@]}"; do
  subject "${extra%%=*}" "${extra#*=}" "Vantorel V2.1版" --game-page "file://$page"
done
subject "keymapper-classic" "$build/apps/keymapper-classic" "Vantorel V2.00Beat2版" \
  --game-page "file://$page"
