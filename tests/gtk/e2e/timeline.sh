#!/usr/bin/env bash
# The window 按键时间线 of the Linux keymapper with a real page in its game pane: F9 opens it,
# K plays the jump kick and the key 0 key enhancement's ten steps at 50 ms; each time the page
# received, as the window lists it (the window echoes its lines with KM_TIMELINE_ECHO), lies
# within 2 ms of the page's own log of the same key-down, both counted from the first step.
# Run by tools/run-linux-e2e.sh.
set -euo pipefail
E2E_SCENARIO=timeline
# shellcheck source=tests/gtk/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

e2e_captions_of keymapper
timeline_caption="按键时间线"
E2E_WINDOW_CAPTIONS+=$'\n'"$timeline_caption"
pane_x=470
pane_y=300
log="$E2E_RUN_DIR/keymapper.out"

folder="$E2E_RUN_DIR/时间线测试"
mkdir -p "$folder"
cp "$E2E_BUILD_DIR/apps/keymapper" "$folder/"
write_key_settings "$folder/KeySetting.hh" key3=75
write_enhancement_settings "$folder/mykey.ini" 50 48 81 87 69 82 84 89 85 73 79 80

KM_TIMELINE_ECHO=1 start_program "$folder" keymapper "$log" --game-page "$E2E_PAGE"

e2e_wait_window "$help_caption"
sleep 1
click_window "$help_caption" 180 418
e2e_wait_window_gone "$help_caption"
e2e_wait_window "$main_caption"
e2e_wait_for "the key page to load in the game pane" page_loaded
sleep 1

# The received times of the window's last picture of $1 lines, one per line ("-" for none).
listed_received() {
  awk -v want="$1" '
    /^timeline: / {n = $2; got = 0; delete lines; next}
    /^timeline\| / {got++; lines[got] = $0; if (got == n && n == want) {last = ""; for (i = 1; i <= n; i++) {
      r = "-"; if (match(lines[i], /收到 -?[0-9]+/)) r = substr(lines[i], RSTART + 7, RLENGTH - 7)
      last = last r "\n"}}}
    END {printf "%s", last}' "$log"
}

# Each listed time, counted from the first, within 2 ms of the page's own, counted likewise.
expect_listed_matches_page() { # description mark steps
  local what="$1" mark="$2" steps="$3" listed page
  e2e_wait_for "$what: the window to list $steps received steps" \
    bash -c "[[ \$(awk -v want=$steps '/^timeline: /{n=\$2} /^timeline\\| .*收到/{if (n == want) c++} END {print c+0}' '$log') -ge $steps ]]"
  sleep 1
  listed="$(listed_received "$steps")"
  page="$(page_down_times_since "$mark")"
  [[ "$(wc -l <<<"$listed")" == "$steps" && "$(wc -l <<<"$page")" == "$steps" ]] ||
    e2e_fail "$what: the window lists [$(paste -sd, <<<"$listed")], the page logged [$(paste -sd, <<<"$page")]"
  paste <(echo "$listed") <(echo "$page") | awk -v what="$what" '
    NR == 1 {l0 = $1; p0 = $2}
    {d = ($1 - l0) - ($2 - p0); if (d < 0) d = -d; if (d > max) max = d
     out = out sprintf(" %+.0f/%+.1f", $1 - l0, $2 - p0)}
    END {printf "%s: window/page offsets%s; largest difference %.1f ms\n", what, out, max; exit !(max <= 2)}' |
    tee -a "$E2E_RUN_DIR/timeline-check.txt" || e2e_fail "$what: a listed time is more than 2 ms off the page's"
  e2e_log "$(tail -n 1 "$E2E_RUN_DIR/timeline-check.txt")"
}

e2e_log "F9 opens the timeline; F10 starts remap mode"
focus_window "$main_caption" "$pane_x" "$pane_y"
xdotool key F9
e2e_wait_window "$timeline_caption"
focus_window "$main_caption" "$pane_x" "$pane_y"
xdotool key F10
e2e_wait_window "$on_caption"

mark=$(page_count)
xdotool key k
expect_lines "$(page_keys_since "$mark" 6 | awk '$1 == "keydown" {print $2}')" "K (jump kick)" x c c
expect_listed_matches_page "the jump kick" "$mark" 3
e2e_shot timeline-jump-kick

e2e_log "key enhancement's ten steps at 50 ms"
xdotool key F7
e2e_wait_window "$enhancement_caption"
click_window "$enhancement_caption" 199 163
sleep 0.5
click_window "$enhancement_caption" 347 163
sleep 0.5
focus_window "$off_caption" "$pane_x" "$pane_y"
mark=$(page_count)
xdotool key 0
expect_lines "$(page_keys_since "$mark" 20 | awk '$1 == "keydown" {print $2}')" \
  "key enhancement's ten steps" q w e r t y u i o p
expect_listed_matches_page "the ten-step macro" "$mark" 10
e2e_shot timeline-macro
e2e_log "passed"
