#!/usr/bin/env bash
# The Linux keymapper end to end with "remap only in this program's window": the game pane shows
# the key page and another X client's window logs the keys it gets. With the option on
# (KeySetting.hh [Options] OnlyInGameWindow=1) and remap mode on, J typed into the other window
# arrives there as J, J in the game pane arrives at the page as C, and a jump kick begun in the
# game pane sends nothing to the other window once it has the focus, nor does J held there; with
# the option off, the other window gets C as before. Run by tools/run-linux-e2e.sh.
set -euo pipefail
E2E_SCENARIO=foreground
# shellcheck source=tests/gtk/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

e2e_captions_of keymapper
pane_x=470 # a point of the game pane, clear of every other unit
pane_y=300
chat_caption="chat program"
chat_log="$E2E_RUN_DIR/chat-keys.log"

folder="$E2E_RUN_DIR/前台测试"
mkdir -p "$folder"
cp "$E2E_BUILD_DIR/apps/keymapper" "$folder/"
settings_with_option() { # 1 or 0
  # J attacks (C), K jump-kicks (X, C +50 ms, C +350 ms).
  write_key_settings "$folder/KeySetting.hh" key1=74 key3=75
  printf '[Options]\r\nOnlyInGameWindow=%s\r\n' "$1" >>"$folder/KeySetting.hh"
}
settings_with_option 1

start_program "$folder" keymapper "$E2E_RUN_DIR/keymapper.out" --game-page "$E2E_PAGE"
keymapper_pid=$E2E_LAST_PID
e2e_wait_window "$help_caption"
sleep 1
click_window "$help_caption" 180 418
e2e_wait_window_gone "$help_caption"
e2e_wait_window "$main_caption"
e2e_wait_for "the key page to load in the game pane" page_loaded
sleep 1

"$E2E_BUILD_DIR/tests/gtk/km_e2e_key_window" "$chat_caption" "$chat_log" &
chat_pid=$!
E2E_STARTED_PIDS+=("$chat_pid")
e2e_wait_window "$chat_caption"

chat_keys() { cat "$chat_log"; }
# What the other window got of one tap of a key typed while it has the focus.
tap_in_chat() {
  focus_window "$chat_caption" 150 100
  : >"$chat_log"
  xdotool key "$1"
  sleep 0.7
  chat_keys
}
tap_in_pane() {
  focus_window "$on_caption" "$pane_x" "$pane_y"
  local mark
  mark=$(page_count)
  xdotool key "$1"
  page_keys_since "$mark" 2
}

e2e_log "option on: F10 starts remap mode"
focus_window "$main_caption" "$pane_x" "$pane_y"
xdotool key F10
e2e_wait_window "$on_caption"

expect_lines "$(tap_in_pane j)" "J in the game pane" "keydown c" "keyup c"
mark=$(page_count)
expect_lines "$(tap_in_chat j)" "J in the other window" "keydown j" "keyup j"
expect_lines "$(page_keys_since "$mark" 0)" "what the page got meanwhile" ""
e2e_shot foreground-chat
expect_lines "$(tap_in_pane j)" "J in the game pane again, with no F10" "keydown c" "keyup c"

e2e_log "a jump kick cut short: the other window takes the focus 150 ms in"
focus_window "$on_caption" "$pane_x" "$pane_y"
: >"$chat_log"
mark=$(page_count)
xdotool key k
sleep 0.15
xdotool windowfocus --sync "$(window_id "$chat_caption")"
sleep 1
expect_lines "$(chat_keys)" "the other window after the jump kick" ""
expect_lines "$(page_keys_since "$mark" 4)" "the page: the jump and the first attack" \
  "keydown x" "keyup x" "keydown c" "keyup c"
expect_no_key_down "after the jump kick"

e2e_log "J held in the game pane while the other window takes the focus"
focus_window "$on_caption" "$pane_x" "$pane_y"
: >"$chat_log"
mark=$(page_count)
xdotool keydown j
sleep 1
xdotool windowfocus --sync "$(window_id "$chat_caption")"
sleep 1
xdotool keyup j
sleep 0.7
expect_lines "$(chat_keys)" "the other window after J was let go there" ""
attacks=$(page_events "$mark" | grep -c ' keydown c ' || true)
((attacks >= 1)) || e2e_fail "the page got no C while J was held"
e2e_log "the page got $attacks C while J was held in the game pane"
expect_no_key_down "after J was let go"

e2e_log "option off: F12, the file says 0, F10 reads it again"
focus_window "$on_caption" "$pane_x" "$pane_y"
xdotool key F12
e2e_wait_window "$off_caption"
settings_with_option 0
focus_window "$off_caption" "$pane_x" "$pane_y"
xdotool key F10
e2e_wait_window "$on_caption"
expect_lines "$(tap_in_chat j)" "J in the other window, option off" "keydown c" "keyup c"

kill "$chat_pid" 2>/dev/null || true
close_window "$on_caption"
e2e_wait_program_end "$keymapper_pid" keymapper
e2e_log "passed"
