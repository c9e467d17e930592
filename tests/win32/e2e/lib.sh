# shellcheck shell=bash
# Shared steps of the end-to-end scenarios, sourced by tests/win32/e2e/<scenario>.sh. tools/run-e2e.sh
# sets up the display and the Wine prefix and exports:
#   E2E_BUILD_DIR  the Windows build (apps/*.exe, tests/win32/e2e/*.exe)
#   E2E_RUN_DIR    an empty folder for this run's screenshots, logs and program folders
# Every wait polls by name with a generous limit, so a slow machine only makes a run longer; a
# failed check prints what was expected and what was found, and ends the scenario with status 1.

# shellcheck source=tests/support/e2e_common.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../support/e2e_common.sh"

E2E_PROBE="$E2E_BUILD_DIR/tests/win32/e2e/window_probe.exe"
E2E_KEY_TARGET="$E2E_BUILD_DIR/tests/win32/e2e/key_target.exe"
E2E_KEY_TARGET_CAPTION="km-key-target"

probe() { wine "$E2E_PROBE" "$@" 2>/dev/null | tr -d '\r'; return "${PIPESTATUS[0]}"; }

# A window counts as shown when Windows says so and its X window is mapped, and as gone when
# neither holds: without a window manager Wine unmaps a hidden window a while after Windows has
# hidden it, and a screenshot taken in between would still show it.
windows_says_visible() { [[ "$(probe client "$1" | awk '{print $5}')" == visible ]]; }
x_window_mapped() { [[ -n "$(window_id "$1")" ]]; }
window_visible() { windows_says_visible "$1" && x_window_mapped "$1"; }
window_gone() { ! windows_says_visible "$1" && ! x_window_mapped "$1"; }
window_has_focus() { [[ "$(probe foreground)" == "$1" ]]; }

# Screen position of a point of a window's client area: "x y".
client_point() {
  local origin left top
  origin="$(probe client "$1")" || e2e_fail "no window \"$1\""
  read -r left top _ <<<"$origin"
  echo "$((left + $2)) $((top + $3))"
}

# Clicks a point of the client area the way the user does: pointer there, left button.
click_client() {
  local point
  point="$(client_point "$1" "$2" "$3")"
  # shellcheck disable=SC2086  # "x y"
  xdotool mousemove $point click 1
}

# Clicks into a window and waits until it has the keyboard, so that typed keys go there.
focus_window() {
  click_client "$1" "$2" "$3"
  e2e_wait_for "the keyboard focus on \"$1\"" window_has_focus "$1"
}

# Checks that a control with the expected text lies at a client point, then clicks it.
click_control() {
  local caption="$1" x="$2" y="$3" expected="$4" found
  found="$(probe at "$caption" "$x" "$y")"
  [[ "$found" == "$expected" ]] ||
    e2e_fail "\"$caption\" at $x,$y holds \"$found\", expected the control \"$expected\""
  click_client "$caption" "$x" "$y"
}

expect_rect() {
  local found
  found="$(probe rect "$1")" || e2e_fail "no window \"$1\""
  [[ "$found" == "$2" ]] || e2e_fail "\"$1\" lies at $found (left top width height), expected $2"
}

# Starts a Windows program in the background from the folder it lies in; echoes nothing.
start_program() {
  local folder="$1" program="$2" log="$3"
  shift 3
  (cd "$folder" && exec wine "./$program" "$@" >"$log" 2>&1) &
  E2E_STARTED_PIDS+=("$!")
  E2E_LAST_PID=$! # read by the scenarios
  export E2E_LAST_PID
}

# --- the key target ---------------------------------------------------------------------------

# Starts key_target.exe logging into $E2E_RUN_DIR/keys.log and waits for its window.
start_key_target() {
  E2E_KEY_LOG="$E2E_RUN_DIR/keys.log"
  : >"$E2E_KEY_LOG"
  start_program "$(dirname "$E2E_KEY_TARGET")" "$(basename "$E2E_KEY_TARGET")" \
    "$E2E_RUN_DIR/key_target.out" "$(winepath -w "$E2E_KEY_LOG" 2>/dev/null)"
  e2e_wait_window "$E2E_KEY_TARGET_CAPTION"
}

# The key target's log (CRLF, it is a Windows program) from line $1 on, as "down <vk> <extended>"
# lines; the scan codes are dropped.
key_lines_from() { tail -n "+$1" "$E2E_KEY_LOG" | tr -d '\r' | awk '{print $1, $2, $4}'; }
key_log_length() { wc -l <"$E2E_KEY_LOG"; }

# Types one key into the focused key target and waits until at least $2 messages have arrived,
# then a little longer, so that a message too many shows up too. Echoes the messages.
type_into_key_target() {
  local key="$1" count="$2" start
  # Near its left edge, which no main window covers on a screen 1366 wide.
  focus_window "$E2E_KEY_TARGET_CAPTION" 20 80
  start=$(($(key_log_length) + 1))
  xdotool key "$key"
  e2e_wait_for "$count key messages after \"$key\"" key_lines_at_least "$start" "$count"
  sleep 1.5
  key_lines_from "$start"
}

key_lines_at_least() { (($(key_lines_from "$1" | wc -l) >= $2)); }

# Fails unless the messages $1 equal the expected ones, given one per argument.
expect_keys() {
  local found="$1" what="$2" expected
  shift 2
  expected="$(printf '%s\n' "$@")"
  [[ "$found" == "$expected" ]] ||
    e2e_fail "$what: the key target got
$found
expected
$expected"
  e2e_log "$what: $(echo "$found" | paste -sd, -)"
}

# --- files ------------------------------------------------------------------------------------

# Writes KeySetting.hh the way the programs store it: section UserSetting, key1..key26, CRLF.
# Arguments: slot=value pairs; the other slots hold 0.
write_key_settings() {
  local file="$1" slot value
  shift
  declare -A values=()
  for pair in "$@"; do values[${pair%%=*}]=${pair#*=}; done
  {
    printf '[UserSetting]\r\n'
    for slot in $(seq 1 26); do
      value="${values[key$slot]:-0}"
      printf 'key%d=%s\r\n' "$slot" "$value"
    done
  } >"$file"
}

# The items of KeySetting.hh as "keyN=V" lines, in file order, without CR.
key_setting_items() { tr -d '\r' <"$1" | grep -v '^\[' | grep -v '^$'; }

expect_file_list() {
  local folder="$1" found
  shift
  found="$(find "$folder" -mindepth 1 -maxdepth 1 -printf '%f\n' | sort | paste -sd' ' -)"
  [[ "$found" == "$*" ]] || e2e_fail "the folder $folder holds \"$found\", expected \"$*\""
}

expect_size() {
  local found
  found="$(probe rect "$1" | awk '{print $3, $4}')" || e2e_fail "no window \"$1\""
  [[ "$found" == "$2 $3" ]] || e2e_fail "\"$1\" is $found (outer width height), expected $2 $3"
}

screen_size() { xdotool getdisplaygeometry; }

# Fails if the window comes up within $2 seconds.
expect_no_window_for() {
  local deadline=$((SECONDS + $2))
  while ((SECONDS < deadline)); do
    window_visible "$1" && e2e_fail "the window \"$1\" came up, expected none"
    sleep 0.2
  done
  return 0
}

# --- the registry -----------------------------------------------------------------------------

E2E_EMULATION_KEY='HKCU\Software\Microsoft\Internet Explorer\Main\FeatureControl\FEATURE_BROWSER_EMULATION'
E2E_NOTES_KEY='HKCU\Software\keymapper'

# The data of the browser emulation value named $1 ("0x2af9"), empty when there is none.
emulation_value() {
  { wine reg query "$E2E_EMULATION_KEY" /v "$1" 2>/dev/null || true; } | tr -d '\r' |
    awk -v name="$1" '$1 == name { print $3 }'
}

# A value of an earlier build that kept no notes would count as the user's and stay: the
# scenario starts without it.
clear_unnoted_emulation_value() {
  if ! wine reg query "$E2E_NOTES_KEY\\BrowserEmulation" /v "$1" >/dev/null 2>&1; then
    wine reg delete "$E2E_EMULATION_KEY" /v "$1" /f >/dev/null 2>&1 || true
  fi
}

expect_emulation_value() {
  local found
  found="$(emulation_value "$1")"
  [[ "$found" == "$2" ]] || e2e_fail "browser emulation value of $1 is \"$found\", expected \"$2\""
}

# What the program wrote while it ran is gone: its value and its notes.
expect_registry_as_found() {
  expect_emulation_value "$1" ""
  if wine reg query "$E2E_NOTES_KEY" >/dev/null 2>&1; then
    e2e_fail "the program left $E2E_NOTES_KEY behind"
  fi
}
