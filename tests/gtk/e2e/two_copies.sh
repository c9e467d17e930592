#!/usr/bin/env bash
# Two copies of keymapper on one display whose bindings feed each other: the first binds J to
# attack (it sends C), the second binds C to a combination that sends J. With the first in
# remap mode, the second starts remap mode without C and says so; one J at the first's page is
# then exactly one C, no storm of keys between the copies, and no J of the second copy. Once
# the first stops, the second holds its keys at its next start. Run by tools/run-linux-e2e.sh.
set -euo pipefail
E2E_SCENARIO=two_copies
# shellcheck source=tests/gtk/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

e2e_captions_of keymapper
E2E_WINDOW_CAPTIONS="$(printf '%s\n' "$main_caption" "$on_caption" "$off_caption" "$help_caption")"
pane_x=470
pane_y=300

# The mapped window of process $1 captioned exactly $2.
window_of() {
  local pattern
  # shellcheck disable=SC2016  # the sed expression is meant literally
  pattern="^$(printf '%s' "$2" | sed 's/[][\\.*^$()+?{}|]/\\&/g')\$"
  xdotool search --all --onlyvisible --pid "$1" --name "$pattern" 2>/dev/null | head -n 1 || true
}
has_window() { [[ -n "$(window_of "$1" "$2")" ]]; }
# Clicks the point ($3, $4) of process $1's window captioned $2, which takes the focus.
click_window_of() {
  local id
  id="$(window_of "$1" "$2")"
  [[ -n "$id" ]] || e2e_fail "no window \"$2\" of process $1"
  eval "$(xdotool getwindowgeometry --shell "$id")"
  xdotool mousemove "$((X + $3))" "$((Y + $4))" click 1
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  sleep 0.3
}
start_copy() { # name settings...
  local name="$1" page="$2"
  shift 2
  mkdir -p "$E2E_RUN_DIR/$name"
  cp "$E2E_BUILD_DIR/apps/keymapper" "$E2E_RUN_DIR/$name/"
  write_key_settings "$E2E_RUN_DIR/$name/KeySetting.hh" "$@"
  start_program "$E2E_RUN_DIR/$name" keymapper "$E2E_RUN_DIR/$name.out" --game-page "$page"
  e2e_wait_for "the help window of the $name copy" has_window "$E2E_LAST_PID" "$help_caption"
  sleep 1
  click_window_of "$E2E_LAST_PID" "$help_caption" 180 418
  e2e_wait_for "the main window of the $name copy" has_window "$E2E_LAST_PID" "$main_caption"
}

e2e_log "the first copy: J attacks (C); remap mode on"
start_copy first "$E2E_PAGE" key1=74
first=$E2E_LAST_PID
e2e_wait_for "the key page to load in the first copy" page_loaded
click_window_of "$first" "$main_caption" "$pane_x" "$pane_y"
xdotool key F10
e2e_wait_for "remap mode of the first copy" has_window "$first" "$on_caption"

e2e_log "the second copy: C plays a combination that sends J; its remap mode starts without C"
start_copy second about:blank key11=67 key12=74
second=$E2E_LAST_PID
xdotool windowmove "$(window_of "$second" "$main_caption")" 700 0
sleep 0.5
click_window_of "$second" "$main_caption" 300 300
xdotool key F10
e2e_wait_for "the message that names the keys another program holds" message_box_visible
e2e_shot two-copies-message
click_message_box_button
e2e_wait_for "the message to close" message_box_gone
e2e_wait_for "remap mode of the second copy" has_window "$second" "$on_caption"

e2e_log "one J at the first copy's page"
click_window_of "$first" "$on_caption" "$pane_x" "$pane_y"
mark=$(page_count)
xdotool key j
sleep 2 # long enough for a storm between the copies to show
expect_lines "$(page_keys_since "$mark" 2)" "one J with both copies in remap mode" "keydown c" "keyup c"
e2e_shot two-copies-after-j
expect_no_key_down "after J"

e2e_log "the first copy stops; the second, started again, holds C and answers it with J"
xdotool key F12
e2e_wait_for "the first copy's remap mode to stop" has_window "$first" "$off_caption"
click_window_of "$second" "$on_caption" 300 300
xdotool key F12
e2e_wait_for "the second copy's remap mode to stop" has_window "$second" "$off_caption"
xdotool key F10
e2e_wait_for "remap mode of the second copy" has_window "$second" "$on_caption"
message_box_gone || e2e_fail "the second copy still finds its keys held"
click_window_of "$first" "$off_caption" "$pane_x" "$pane_y"
mark=$(page_count)
xdotool key c
sleep 2
expect_lines "$(page_keys_since "$mark" 2)" "C, now the second copy's, at the first copy's page" \
  "keydown j" "keyup j"

close_window "$on_caption"
close_window "$off_caption"
e2e_wait_program_end "$first" "the first copy"
e2e_wait_program_end "$second" "the second copy"
e2e_log "passed"
