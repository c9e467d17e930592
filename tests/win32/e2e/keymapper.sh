#!/usr/bin/env bash
# keymapper.exe end to end, as a player uses it: start in a fresh folder whose name is Chinese,
# read and close the help, start remap mode with F10 and play bound keys into another window,
# stop with F12, open the key settings (F8) and key enhancement (F7) windows, and exit with
# Alt+F4, which must leave the folder as it was. Run by tools/run-e2e.sh.
set -euo pipefail
E2E_SCENARIO=keymapper
# shellcheck source=tests/win32/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

e2e_captions_of keymapper
# A point of the game pane, clear of every other unit and window.
pane_x=470
pane_y=300

folder="$E2E_RUN_DIR/键位测试"
mkdir -p "$folder"
cp "$E2E_BUILD_DIR/apps/keymapper.exe" "$folder/"
# J attacks (C), K jump-kicks (X, C, C), L dashes right (Right, then Right + C).
write_key_settings "$folder/KeySetting.hh" key1=74 key3=75 key5=76
cp "$folder/KeySetting.hh" "$E2E_RUN_DIR/KeySetting.hh.written"
read -r screen_width screen_height <<<"$(screen_size)"

clear_unnoted_emulation_value keymapper.exe
start_key_target
start_program "$folder" keymapper.exe "$E2E_RUN_DIR/keymapper.out"
keymapper_pid=$E2E_LAST_PID

e2e_log "start: the help window opens over the main window"
e2e_wait_window "$help_caption"
expect_size "$help_caption" 380 461
expect_rect "$main_caption" "$(((screen_width - 950) / 2)) -20 950 688"
sleep 1 # let the help text paint before the picture is taken
e2e_shot help
click_control "$help_caption" 180 418 "确定"
e2e_wait_window_gone "$help_caption"
e2e_log "while it runs, the browser panes' document mode is set for keymapper.exe"
expect_emulation_value keymapper.exe 0x2af9
e2e_wait_window "$main_caption"
e2e_shot main

e2e_log "F10 starts remap mode"
focus_window "$main_caption" "$pane_x" "$pane_y"
xdotool key F10
e2e_wait_window "$on_caption"

expect_keys "$(type_into_key_target j 2)" "J (attack)" "down 67 0" "up 67 0"
expect_keys "$(type_into_key_target k 6)" "K (jump kick)" \
  "down 88 0" "up 88 0" "down 67 0" "up 67 0" "down 67 0" "up 67 0"
dash="$(type_into_key_target l 6)"
# The chord's keys go down in order; the order in which they come up is the platform's.
expect_keys "$(echo "$dash" | head -n 4)" "L (right dash), tap and chord down" \
  "down 39 1" "up 39 1" "down 39 1" "down 67 0"
expect_keys "$(echo "$dash" | tail -n +5 | sort)" "L (right dash), chord up" "up 39 1" "up 67 0"

e2e_log "F12 stops remap mode"
focus_window "$on_caption" "$pane_x" "$pane_y"
xdotool key F12
e2e_wait_window "$off_caption"
expect_keys "$(type_into_key_target j 2)" "J with remap mode off" "down 74 0" "up 74 0"

e2e_log "F8 opens the key settings window; Alt+F4 closes it without saving"
focus_window "$off_caption" "$pane_x" "$pane_y"
xdotool key F8
e2e_wait_window "$settings_caption"
expect_size "$settings_caption" 300 488
sleep 1
e2e_shot key-settings
focus_window "$settings_caption" 288 300
xdotool key alt+F4
e2e_wait_window_gone "$settings_caption"
cmp -s "$folder/KeySetting.hh" "$E2E_RUN_DIR/KeySetting.hh.written" ||
  e2e_fail "closing the key settings window changed KeySetting.hh"

e2e_log "F7 shows the key enhancement window at the screen's bottom right"
focus_window "$off_caption" "$pane_x" "$pane_y"
xdotool key F7
e2e_wait_window "$enhancement_caption"
expect_rect "$enhancement_caption" "$((screen_width - 532)) $((screen_height - 227)) 532 227"
sleep 1
e2e_shot key-enhancement

e2e_log "Alt+F4 on the main window ends the program"
focus_window "$off_caption" "$pane_x" "$pane_y"
xdotool key alt+F4
e2e_wait_program_end "$keymapper_pid" "keymapper.exe"
window_gone "$enhancement_caption" || e2e_fail "the key enhancement window outlived the program"
expect_file_list "$folder" KeySetting.hh keymapper.exe
expect_registry_as_found keymapper.exe
cmp -s "$folder/KeySetting.hh" "$E2E_RUN_DIR/KeySetting.hh.written" ||
  e2e_fail "KeySetting.hh changed between start and exit"
e2e_log "passed"
