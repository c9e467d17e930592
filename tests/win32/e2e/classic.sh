#!/usr/bin/env bash
# keymapper-classic.exe end to end: the first start in an empty folder asks for the keys and
# opens the key settings window, whose save writes all 26 items; a later start goes straight to
# the main window, where F10 and F12 start and stop remap mode with the saved keys. Run by
# tools/run-e2e.sh.
set -euo pipefail
E2E_SCENARIO=classic
# shellcheck source=tests/win32/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

e2e_captions_of classic
# A point of the game pane, clear of the pictures, buttons and dialogs.
pane_x=500
pane_y=300

folder="$E2E_RUN_DIR/经典版"
mkdir -p "$folder"
cp "$E2E_BUILD_DIR/apps/keymapper-classic.exe" "$folder/"
settings="$folder/KeySetting.hh"

clear_unnoted_emulation_value keymapper-classic.exe
start_key_target

e2e_log "first start: the prompt, then the key settings window"
start_program "$folder" keymapper-classic.exe "$E2E_RUN_DIR/classic-1.out"
classic_pid=$E2E_LAST_PID
e2e_wait_window "$prompt_caption"
sleep 0.5
e2e_shot first-run
focus_window "$prompt_caption" 20 20
xdotool key Return
e2e_wait_window "$settings_caption"
window_gone "$prompt_caption" || e2e_fail "the prompt stayed open beside the key settings window"
expect_size "$settings_caption" 300 488
[[ ! -e "$settings" ]] || e2e_fail "KeySetting.hh exists before anything was saved"
sleep 0.5
e2e_shot classic-key-settings
click_control "$settings_caption" 152 388 "保存键设置"
e2e_wait_window "$saved_caption"
[[ -f "$settings" ]] || e2e_fail "the save said so but wrote no KeySetting.hh"
focus_window "$saved_caption" 10 10
xdotool key Return
e2e_wait_window_gone "$saved_caption"
e2e_wait_window_gone "$settings_caption"
expected_items="$(for slot in $(seq 1 26); do echo "key$slot=0"; done)"
[[ "$(key_setting_items "$settings")" == "$expected_items" ]] ||
  e2e_fail "KeySetting.hh holds
$(cat "$settings")
expected the items key1=0 to key26=0"
grep -qx '\[UserSetting\]' <(tr -d '\r' <"$settings") || e2e_fail "KeySetting.hh has no [UserSetting]"

e2e_wait_window "$main_caption"
expect_size "$main_caption" 1010 716
expect_emulation_value keymapper-classic.exe 0x2af9
sleep 0.5
e2e_shot classic-main
focus_window "$main_caption" "$pane_x" "$pane_y"
xdotool key alt+F4
e2e_wait_program_end "$classic_pid" "keymapper-classic.exe (first start)"

e2e_log "second start with J bound to attack: no prompt"
write_key_settings "$settings" key1=74
start_program "$folder" keymapper-classic.exe "$E2E_RUN_DIR/classic-2.out"
classic_pid=$E2E_LAST_PID
e2e_wait_window "$main_caption"
expect_no_window_for "$prompt_caption" 5
window_gone "$settings_caption" || e2e_fail "the key settings window opened although KeySetting.hh exists"

focus_window "$main_caption" "$pane_x" "$pane_y"
xdotool key F10
e2e_wait_window "$on_caption"
expect_keys "$(type_into_key_target j 2)" "J (attack)" "down 67 0" "up 67 0"

focus_window "$on_caption" "$pane_x" "$pane_y"
xdotool key F12
e2e_wait_window "$off_caption"
expect_keys "$(type_into_key_target j 2)" "J with remap mode off" "down 74 0" "up 74 0"

focus_window "$off_caption" "$pane_x" "$pane_y"
xdotool key alt+F4
e2e_wait_program_end "$classic_pid" "keymapper-classic.exe (second start)"
expect_file_list "$folder" KeySetting.hh keymapper-classic.exe
expect_registry_as_found keymapper-classic.exe
e2e_log "passed"
