#!/usr/bin/env bash
# The Linux keymapper end to end with "pause remapping while typing": the game pane shows a page
# with a chat box. With the option on (KeySetting.hh [Options] PauseWhileTyping=1) and remap
# mode on, J typed into the chat box arrives as "j", and J clicked outside it arrives as C; with
# the option off, C arrives in both places. Run by tools/run-linux-e2e.sh.
set -euo pipefail
E2E_SCENARIO=typing
# shellcheck source=tests/gtk/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

e2e_captions_of keymapper
# A point in the chat box (120,200 of the page, 400 × 40) and one outside it, as click_window
# counts from the main window's corner.
chat_x=300
chat_y=225
outside_x=700
outside_y=100

folder="$E2E_RUN_DIR/打字测试"
mkdir -p "$folder"
cp "$E2E_BUILD_DIR/apps/keymapper" "$folder/"
settings_with_option() { # 1 or 0
  write_key_settings "$folder/KeySetting.hh" key1=74
  printf '[Options]\r\nPauseWhileTyping=%s\r\n' "$1" >>"$folder/KeySetting.hh"
}
settings_with_option 1

start_program "$folder" keymapper "$E2E_RUN_DIR/keymapper.out" --game-page "${E2E_PAGE}typing"
keymapper_pid=$E2E_LAST_PID

e2e_wait_window "$help_caption"
sleep 1
click_window "$help_caption" 180 418
e2e_wait_window_gone "$help_caption"
e2e_wait_window "$main_caption"
e2e_wait_for "the chat page to load in the game pane" page_loaded
sleep 1

e2e_log "option on: F10 starts remap mode"
focus_window "$main_caption" "$outside_x" "$outside_y"
xdotool key F10
e2e_wait_window "$on_caption"

chat_text() { page_events 0 | awk '$2 == "chat" {text = $3} END {print text}'; }
type_j_at() { # x y: a click there, then J; prints the key events the page got
  click_window "$on_caption" "$1" "$2"
  sleep 0.5
  local mark
  mark=$(page_count)
  xdotool key j
  page_keys_since "$mark" 2
}

expect_lines "$(type_j_at "$chat_x" "$chat_y")" "J typed into the chat box" "keydown j" "keyup j"
expect_lines "$(chat_text)" "the chat box's text" "j"
e2e_shot typing-in-the-chat-box
window_visible "$on_caption" || e2e_fail "the caption changed while typing"
expect_lines "$(type_j_at "$outside_x" "$outside_y")" "J outside the chat box" "keydown c" "keyup c"
expect_lines "$(type_j_at "$chat_x" "$chat_y")" "J in the chat box again" "keydown j" "keyup j"
expect_lines "$(chat_text)" "the chat box's text" "jj"

e2e_log "option off: F12, the file says 0, F10 reads it again"
xdotool key F12
e2e_wait_window "$off_caption"
settings_with_option 0
focus_window "$off_caption" "$outside_x" "$outside_y"
xdotool key F10
e2e_wait_window "$on_caption"
expect_lines "$(type_j_at "$chat_x" "$chat_y")" "J in the chat box, option off" "keydown c" "keyup c"
expect_lines "$(chat_text)" "the chat box's text" "jjc"
expect_lines "$(type_j_at "$outside_x" "$outside_y")" "J outside, option off" "keydown c" "keyup c"
e2e_shot typing-option-off

close_window "$on_caption"
e2e_wait_program_end "$keymapper_pid" keymapper
e2e_log "passed"
