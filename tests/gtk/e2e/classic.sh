#!/usr/bin/env bash
# The Linux keymapper-classic end to end with the key page in its game pane: the first-run
# prompt opens the key settings window in a folder without KeySetting.hh, then J gives C and
# F12 stops, and F5 and the first picture load the page given by --game-page; screenshots of
# its windows. Run by tools/run-linux-e2e.sh.
set -euo pipefail
E2E_SCENARIO=classic
# shellcheck source=tests/gtk/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

e2e_captions_of classic
E2E_WINDOW_CAPTIONS="$(printf '%s\n' "$main_caption" "$on_caption" "$off_caption" "$settings_caption")"

folder="$E2E_RUN_DIR/经典版"
mkdir -p "$folder"
cp "$E2E_BUILD_DIR/apps/keymapper-classic" "$folder/"

start_program "$folder" keymapper-classic "$E2E_RUN_DIR/classic.out" --game-page "$E2E_PAGE"
classic_pid=$E2E_LAST_PID

e2e_log "first run: a message box says the keys are not set, then the key settings window opens"
e2e_wait_window "$main_caption"
e2e_wait_for "the first-run message box" message_box_visible
sleep 1
e2e_shot classic-first-run-message
click_message_box_button
e2e_wait_window "$settings_caption"
sleep 1
e2e_shot classic-first-run
close_window "$settings_caption"
e2e_wait_window_gone "$settings_caption"
e2e_wait_window "$main_caption"
e2e_wait_for "the key page to load in the game pane" page_loaded
sleep 1
e2e_shot classic-main

write_key_settings "$folder/KeySetting.hh" key1=74
read -r _ _ width height <<<"$(window_rect "$main_caption")"
focus_window "$main_caption" "$((width / 3))" "$((height / 3))"
xdotool key F10
e2e_wait_window "$on_caption"
mark=$(page_count)
xdotool key j
expect_lines "$(page_keys_since "$mark" 2)" "J (attack) at the page" "keydown c" "keyup c"
expect_lines "$(page_focus_changes_since "$mark")" "blur or focus at the page around J" ""
xdotool key F12
e2e_wait_window "$off_caption"
e2e_shot classic-off

e2e_log "F5 (刷新) and the first picture load the page --game-page gave, not the maker's"
page_loads() { page_events 0 | grep -c ' load '; }
page_loads_above() { (($(page_loads) > $1)); }
loads=$(page_loads)
focus_window "$off_caption" "$((width / 3))" "$((height / 3))"
xdotool key F5
e2e_wait_for "F5 to load the given page again" page_loads_above "$loads"
loads=$(page_loads)
# 图片框1 lies at 0,552 of the client area (152 × 112), below the menu bar; its label on the
# right half.
click_window "$off_caption" 40 "$((height - 60))"
e2e_wait_for "the first picture to load the given page again" page_loads_above "$loads"
e2e_shot classic-refreshed

e2e_log "F1 shows the help in a message box"
xdotool key F1
e2e_wait_for "the help message box" message_box_visible
sleep 1
e2e_shot classic-help
click_message_box_button
e2e_wait_for "the help message box to close" message_box_gone

close_window "$off_caption"
e2e_wait_program_end "$classic_pid" keymapper-classic
e2e_log "passed"
