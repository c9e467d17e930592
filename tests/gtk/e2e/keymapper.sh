#!/usr/bin/env bash
# The Linux keymapper end to end with a real browser page in its game pane: start it in a fresh
# folder with --game-page pointing at the key page, close the help, click into the pane, start
# remap mode with F10 and type with xdotool; the page reports every key it gets. J gives C and,
# held, repeats it, K the jump kick (X, C +50 ms, C +350 ms), U a chord held together, C bound
# to attack gives one C, F12 stops, 1000 keys at 200 a second all reach the page and its
# reports, key enhancement plays its ten steps with their waits, screenshots of every window.
# Run by tools/run-linux-e2e.sh.
set -euo pipefail
E2E_SCENARIO=keymapper
# shellcheck source=tests/gtk/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

e2e_captions_of keymapper
pane_x=470 # a point of the game pane, clear of every other unit
pane_y=300

folder="$E2E_RUN_DIR/键位测试"
mkdir -p "$folder"
cp "$E2E_BUILD_DIR/apps/keymapper" "$folder/"
# J attacks (C), K jump-kicks, U plays the first combination: X + A + S held together.
write_key_settings "$folder/KeySetting.hh" key1=74 key3=75 key11=85 key12=88 key13=65 key14=83
# Macro 1 on the key 0: Q W E R T Y U I O P, 50 ms after each.
write_enhancement_settings "$folder/mykey.ini" 50 48 81 87 69 82 84 89 85 73 79 80

start_program "$folder" keymapper "$E2E_RUN_DIR/keymapper.out" --game-page "$E2E_PAGE"
keymapper_pid=$E2E_LAST_PID

e2e_log "start: the help window opens over the main window"
e2e_wait_window "$help_caption"
sleep 1
e2e_shot keymapper-help
click_window "$help_caption" 180 418
e2e_wait_window_gone "$help_caption"
e2e_wait_window "$main_caption"
e2e_wait_for "the key page to load in the game pane" page_loaded
sleep 1
e2e_shot keymapper-main

e2e_log "F10 starts remap mode"
focus_window "$main_caption" "$pane_x" "$pane_y"
xdotool key F10
e2e_wait_window "$on_caption"

mark=$(page_count)
xdotool key j
expect_lines "$(page_keys_since "$mark" 2)" "J (attack) at the page" "keydown c" "keyup c"
# The hotkey's grab lasts a moment, and the page must not take it for a loss of focus.
expect_lines "$(page_focus_changes_since "$mark")" "blur or focus at the page around J" ""

e2e_log "J held for 1.2 s attacks again and again, at the keyboard's repeat rate, until it comes up"
mark=$(page_count)
type_keys j 1 1 1200
held="$(page_keys_since "$mark" 4 | awk '$1 == "keydown" {print $2}' | sort | uniq -c | awk '{print $2, $1}')"
if ! [[ "$held" =~ ^c\ ([0-9]+)$ ]] || ((BASH_REMATCH[1] < 2)); then
  e2e_fail "J held: expected several C, found [$held]"
fi
after=$(page_count)
sleep 1
((after == $(page_count))) || e2e_fail "J held: keys still came after its release"
e2e_log "J held: $held"

mark=$(page_count)
xdotool key k
expect_lines "$(page_keys_since "$mark" 6)" "K (jump kick) at the page" \
  "keydown x" "keyup x" "keydown c" "keyup c" "keydown c" "keyup c"
expect_offsets "K (jump kick) timing" 30 "$(page_down_times_since "$mark")" 0 50 350

mark=$(page_count)
xdotool key u
chord="$(page_keys_since "$mark" 6)"
expect_lines "$(echo "$chord" | head -n 3)" "U (chord) goes down in order" \
  "keydown x" "keydown a" "keydown s"
expect_lines "$(echo "$chord" | tail -n +4 | sort)" "U (chord) comes up after" \
  "keyup a" "keyup s" "keyup x"
expect_no_key_down "after the chord"

e2e_log "F12 stops remap mode"
xdotool key F12
e2e_wait_window "$off_caption"
expect_no_key_down "after F12"
mark=$(page_count)
xdotool key j
expect_lines "$(page_keys_since "$mark" 2)" "J with remap mode off" "keydown j" "keyup j"

e2e_log "1000 keys at 200 a second reach the page, and the page reports each of them once"
mark=$(page_count)
type_keys x 1000 200
burst="$(page_keys_since "$mark" 2000)"
expect_lines "$(echo "$burst" | sort | uniq -c | awk '{print $2, $3, $1}')" "1000 keys at 200 a second" \
  "keydown x 1000" "keyup x 1000"
e2e_log "their rate at the page: $(page_down_times_since "$mark" | awk 'NR == 1 {first = $1} {last = $1}
  END {printf "%.0f keys a second", (NR - 1) * 1000 / (last - first)}')"

e2e_log "C bound to attack sends one C"
write_key_settings "$folder/KeySetting.hh" key1=67
xdotool key F10
e2e_wait_window "$on_caption"
mark=$(page_count)
xdotool key c
expect_lines "$(page_keys_since "$mark" 2)" "C (attack, sent as C)" "keydown c" "keyup c"
xdotool key F12
e2e_wait_window "$off_caption"

e2e_log "F8 opens the key settings window"
xdotool key F8
e2e_wait_window "$settings_caption"
sleep 1
e2e_shot keymapper-key-settings
close_window "$settings_caption"
e2e_wait_window_gone "$settings_caption"

e2e_log "F7 opens key enhancement; 读取上次配置 loads mykey.ini, 执行 starts the macros"
focus_window "$off_caption" "$pane_x" "$pane_y"
xdotool key F7
e2e_wait_window "$enhancement_caption"
click_window "$enhancement_caption" 199 163
sleep 1
e2e_shot keymapper-key-enhancement
click_window "$enhancement_caption" 347 163
sleep 0.5
focus_window "$off_caption" "$pane_x" "$pane_y"
mark=$(page_count)
xdotool key 0
expect_lines "$(page_keys_since "$mark" 20 | awk '$1 == "keydown" {print $2}')" \
  "key enhancement's ten steps" q w e r t y u i o p
expect_offsets "key enhancement timing (50 ms)" 25 "$(page_down_times_since "$mark")" \
  0 50 100 150 200 250 300 350 400 450
e2e_shot keymapper-after-playback

e2e_log "closing the main window while a jump kick plays ends the program"
write_key_settings "$folder/KeySetting.hh" key3=75
xdotool key F10
e2e_wait_window "$on_caption"
xdotool key k
close_window "$on_caption"
e2e_wait_program_end "$keymapper_pid" keymapper
expect_no_key_down "after the exit"
e2e_log "passed"
