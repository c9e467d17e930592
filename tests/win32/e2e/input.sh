#!/usr/bin/env bash
# keymapper.exe's input path end to end, with keys typed by xdotool (which Wine takes for the
# keyboard's), keys injected by another program, and the key target logging what arrives:
# a remapped key while the user-interface thread is held for seconds; a trigger held while Shift
# goes down; keys of another program's SendInput; hand-edited values that name no key; a late
# input thread; a second copy of the program; and keys still to come when the window closes.
# Run by tools/run-e2e.sh.
set -euo pipefail
E2E_SCENARIO=input
# shellcheck source=tests/win32/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

e2e_captions_of keymapper
pane_x=470
pane_y=300
blocker="$E2E_BUILD_DIR/tests/win32/e2e/ui_blocker.exe"
sender="$E2E_BUILD_DIR/tests/win32/e2e/send_keys.exe"

# Starts keymapper.exe from $1, closes its help and waits for its main window; echoes nothing.
start_keymapper() {
  start_program "$1" keymapper.exe "$2"
  e2e_wait_window "$help_caption"
  sleep 1
  click_control "$help_caption" 180 418 "确定"
  e2e_wait_window_gone "$help_caption"
  e2e_wait_window "$main_caption"
  sleep 0.5 # the main window takes the activation back from the help window
}

# Runs a command with the key target focused and echoes the key messages that arrive after it,
# once at least $1 have (and a little longer, so that one too many shows up too).
keys_after() {
  local count="$1" start
  shift
  focus_window "$E2E_KEY_TARGET_CAPTION" 20 80
  start=$(($(key_log_length) + 1))
  "$@"
  e2e_wait_for "$count key messages" key_lines_at_least "$start" "$count"
  sleep 1.5
  key_lines_from "$start"
}

# The arrival time (ms, fifth field of the key target's log) of every key-down of $2 from line $1.
down_times() { tail -n "+$1" "$E2E_KEY_LOG" | tr -d '\r' | awk -v vk="$2" '$1 == "down" && $2 == vk {print $5}'; }

# A blocker's output file says "blocking" once the thread no longer answers.
blocker_holds() { grep -q blocking "$1" 2>/dev/null; }

folder="$E2E_RUN_DIR/first"
mkdir -p "$folder"
cp "$E2E_BUILD_DIR/apps/keymapper.exe" "$folder/"
# J attacks (C), K jump-kicks (X, C 50 ms later, C 300 ms after that); N is chord row 1 and O
# chord row 2 with values no key has beside E and 3; M is sequence row 1: 1, 2, 3, 100 ms apart.
write_key_settings "$folder/KeySetting.hh" key1=74 key3=75 \
  key11=78 key12=256 key13=-2147483649 key14=69 \
  key15=79 key16=-7 key17=1000 key18=51 \
  key26=77 key24=49 key23=50 key22=51

start_key_target
start_keymapper "$folder" "$E2E_RUN_DIR/keymapper.out"
keymapper_pid=$E2E_LAST_PID
focus_window "$main_caption" "$pane_x" "$pane_y"
xdotool key F10
e2e_wait_window "$on_caption"
expect_keys "$(type_into_key_target j 2)" "J (attack)" "down 67 0" "up 67 0"

e2e_log "values that name no key press nothing; the others of the request still go"
expect_keys "$(type_into_key_target n 2)" "N: chord of 256, -2147483649 and E" "down 69 0" "up 69 0"
expect_keys "$(type_into_key_target o 2)" "O: chord of -7, 1000 and 3" "down 51 0" "up 51 0"

e2e_log "keys another program injects drive remap mode; our own never do"
expect_keys "$(keys_after 2 wine "$sender" 74)" "J from another program's SendInput" \
  "down 67 0" "up 67 0"

e2e_log "a trigger held while Shift goes down: the repeat passes, and so does its key-up"
# Another program's keys again: X sends no second key-down of a key it holds down. The trigger's
# answer goes out once the hook has answered, so keys sent in the same call right behind the
# trigger would reach the window before it; the user's hands are never that quick, and J is
# held down while the rest comes in a second call.
expect_keys "$(keys_after 2 wine "$sender" +74)" "J down" "down 67 0" "up 67 0"
expect_keys "$(keys_after 4 wine "$sender" +16 +74 -74 -16)" \
  "then Shift down, J repeats, J up" "down 16 0" "down 74 0" "up 74 0" "up 16 0"

e2e_log "with the user-interface thread held for 3 s, J still gets its C at once"
focus_window "$E2E_KEY_TARGET_CAPTION" 20 80
wine "$blocker" "$on_caption" 3000 >"$E2E_RUN_DIR/blocker.out" 2>&1 &
blocker_pid=$!
E2E_STARTED_PIDS+=("$blocker_pid")
e2e_wait_for "the blocker to hold the user-interface thread" blocker_holds "$E2E_RUN_DIR/blocker.out"
start=$(($(key_log_length) + 1))
xdotool key j
e2e_wait_for "C while the user-interface thread is held" key_lines_at_least "$start" 2
program_ended "$blocker_pid" && e2e_fail "C came only after the user-interface thread was free again"
expect_keys "$(key_lines_from "$start")" "J with the user-interface thread held" "down 67 0" "up 67 0"
e2e_wait_program_end "$blocker_pid" "the blocker"

e2e_log "a late input thread shifts the jump kick's steps instead of sending them together"
focus_window "$E2E_KEY_TARGET_CAPTION" 20 80
start=$(($(key_log_length) + 1))
# K pressed by another program, then the input thread held for 500 ms: both C are overdue.
wine "$blocker" --class KeymapperInputThreadWindow 500 --press 75 >"$E2E_RUN_DIR/late.out" 2>&1
e2e_wait_for "the jump kick" key_lines_at_least "$start" 6
mapfile -t c_downs < <(down_times "$start" 67)
((${#c_downs[@]} == 2)) || e2e_fail "the jump kick sent ${#c_downs[@]} C, expected 2"
gap=$(awk -v a="${c_downs[0]}" -v b="${c_downs[1]}" 'BEGIN {printf "%d", b - a}')
e2e_log "the two C went out $gap ms apart"
((gap >= 250)) || e2e_fail "the overdue C went out $gap ms apart, expected about 300"

e2e_log "a second copy cannot take J, which the first holds"
second_folder="$E2E_RUN_DIR/second"
mkdir -p "$second_folder"
cp "$E2E_BUILD_DIR/apps/keymapper.exe" "$second_folder/"
write_key_settings "$second_folder/KeySetting.hh" key2=74 # J jumps (X) in this copy
start_keymapper "$second_folder" "$E2E_RUN_DIR/second.out"
second_pid=$E2E_LAST_PID
focus_window "$main_caption" "$pane_x" "$pane_y"
xdotool key F10
e2e_wait_for "the second copy in remap mode" window_visible "$on_caption"
expect_keys "$(type_into_key_target j 2)" "J with two copies on" "down 67 0" "up 67 0"
# Both copies now show the same caption; the second one goes the quick way.
kill "$second_pid"
e2e_wait_program_end "$second_pid" "the second copy"

e2e_log "closing the window in the middle of a sequence sends none of its remaining keys"
start=$(($(key_log_length) + 1))
read -r target_x target_y <<<"$(client_point "$E2E_KEY_TARGET_CAPTION" 20 80)"
focus_window "$on_caption" "$pane_x" "$pane_y"
# M goes to keymapper's own pane (its first step, 1, lands there), Alt+F4 closes it at once,
# and the key target takes the keyboard: steps 2 and 3 would land in it.
xdotool key m alt+F4
xdotool mousemove "$target_x" "$target_y" click 1
e2e_wait_program_end "$keymapper_pid" "keymapper.exe"
sleep 1
found="$(key_lines_from "$start" | grep -E '^(down|up) (50|51) ' || true)"
[[ -z "$found" ]] || e2e_fail "keys of the sequence reached the key target after the close:
$found"
e2e_log "passed"
