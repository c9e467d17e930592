# shellcheck shell=bash
# Shared steps of the Linux end-to-end scenarios, sourced by tests/gtk/e2e/<scenario>.sh.
# tools/run-linux-e2e.sh starts the display and the key page's server and exports:
#   E2E_BUILD_DIR  the linux build (apps/keymapper, apps/keymapper-classic, the helpers)
#   E2E_RUN_DIR    an empty folder for this run's screenshots, logs and program folders
#   E2E_PAGE_PORT  the port of the key page on 127.0.0.1
# Every wait polls with a generous limit; a failed check says what was expected and found, takes
# a screenshot and ends the scenario with status 1.

# shellcheck disable=SC2034  # the scenarios that source this file load it
E2E_PAGE="http://127.0.0.1:$E2E_PAGE_PORT/"
E2E_HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=tests/support/e2e_common.sh
source "$E2E_HERE/../../support/e2e_common.sh"

window_visible() { [[ -n "$(window_id "$1")" ]]; }
window_gone() { [[ -z "$(window_id "$1")" ]]; }

# "x y width height" of a window on the screen.
window_rect() {
  local id
  id="$(window_id "$1")"
  [[ -n "$id" ]] || e2e_fail "no window \"$1\""
  eval "$(xdotool getwindowgeometry --shell "$id")"
  echo "$X $Y $WIDTH $HEIGHT"
}

# Clicks a point of a window the way the user does: pointer there, left button.
click_window() {
  local left top
  read -r left top _ <<<"$(window_rect "$1")"
  xdotool mousemove "$((left + $2))" "$((top + $3))" click 1
}

# The pointer on a point of the window and the keyboard focus on it, as a click gives it.
focus_window() {
  click_window "$@"
  xdotool windowfocus --sync "$(window_id "$1")" 2>/dev/null || true
  sleep 0.3
}

# A message box: a mapped top-level window whose title is none of the scenario's window
# captions (E2E_WINDOW_CAPTIONS, one per line).
message_box_id() {
  local id name
  for id in $(xdotool search --onlyvisible --maxdepth 1 --name '' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
    ((WIDTH > 100 && HEIGHT > 40 && WIDTH < 1000)) || continue # not the screen-sized helpers
    name="$(xdotool getwindowname "$id" 2>/dev/null)"
    grep -qxF -- "$name" <<<"${E2E_WINDOW_CAPTIONS:-}" && continue
    echo "$id"
    return 0
  done
  return 1
}
message_box_visible() { message_box_id >/dev/null; }
message_box_gone() { ! message_box_id >/dev/null; }
# Answers the message box with its one button, which spans its bottom edge and has the focus:
# the pointer on the button (the keyboard follows the pointer without a window manager), Return.
click_message_box_button() {
  local id
  id="$(message_box_id)" || e2e_fail "no message box"
  eval "$(xdotool getwindowgeometry --shell "$id")"
  e2e_log "message box $id at $X,$Y ${WIDTH}x$HEIGHT"
  xdotool mousemove --sync "$((X + WIDTH / 2))" "$((Y + HEIGHT - 14))"
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  sleep 0.3
  xdotool key Return
}

close_window() { "$E2E_BUILD_DIR/tests/gtk/km_e2e_close_window" "$(window_id "$1")"; }

# Taps one key (a keysym name) $2 times at $3 taps a second, [$4 ms down each]: faster and
# steadier than xdotool can.
type_keys() { "$E2E_BUILD_DIR/tests/gtk/km_e2e_type_keys" "$@"; }

# No key may stay held down: the X server's own record of the keys that are down.
expect_no_key_down() {
  local down
  down="$("$E2E_BUILD_DIR/tests/gtk/km_e2e_keys_down" | paste -sd,)"
  [[ -z "$down" ]] || e2e_fail "$1: keys still down: $down"
  e2e_log "$1: no key down"
}

start_program() { # folder program log [arguments...]
  local folder="$1" program="$2" log="$3"
  shift 3
  (cd "$folder" && exec "./$program" "$@") >"$log" 2>&1 &
  E2E_LAST_PID=$!
  E2E_STARTED_PIDS+=("$E2E_LAST_PID")
}

# The page's reports numbered $1 and up: "number kind key milliseconds".
page_events() { "$E2E_HERE/key_server.py" events "$E2E_PAGE_PORT" "$1"; }
page_count() { page_events 0 | wc -l; }
page_loaded() { page_events 0 | grep -q ' load '; }

# Waits until the page has reported $2 key events (keydown, keyup) since report $1, then a
# moment longer for anything that should not come, and prints "kind key" lines.
page_keys_since() {
  local from="$1" want="$2" deadline=$((SECONDS + 10))
  while (($(page_events "$from" | grep -cE ' (keydown|keyup|repeat) ') < want)); do
    ((SECONDS < deadline)) || break
    sleep 0.1
  done
  sleep 0.5
  page_events "$from" | awk '$2 == "keydown" || $2 == "keyup" || $2 == "repeat" {print $2, $3}'
}

# The blur and focus reports since report $1: the page lost or got the focus.
page_focus_changes_since() { page_events "$1" | awk '$2 == "blur" || $2 == "focus" {print $2}'; }

# The page times (ms) of the key-downs since report $1.
page_down_times_since() {
  page_events "$1" | awk '$2 == "keydown" {print $4}'
}

expect_lines() { # found description expected-lines...
  local found="$1" what="$2"
  shift 2
  local expected
  expected="$(printf '%s\n' "$@")"
  [[ "$found" == "$expected" ]] ||
    e2e_fail "$what: expected [$(echo "$expected" | paste -sd,)] found [$(echo "$found" | paste -sd,)]"
  e2e_log "$what: $(echo "$found" | paste -sd,)"
}

# Each time, counted from the first, within $tolerance ms of its expected offset.
expect_offsets() { # description tolerance times expected-offsets...
  local what="$1" tolerance="$2" times="$3"
  shift 3
  local -a moments
  mapfile -t moments <<<"$times"
  ((${#moments[@]} == $#)) || e2e_fail "$what: expected $# key-downs, found ${#moments[@]}"
  local offsets="" i=0 expected
  for expected in "$@"; do
    local offset
    offset="$(awk -v a="${moments[$i]}" -v b="${moments[0]}" 'BEGIN {printf "%.1f", a - b}')"
    offsets+="$offset "
    awk -v o="$offset" -v e="$expected" -v t="$tolerance" 'BEGIN {exit !((o - e) <= t && (e - o) <= t)}' ||
      e2e_fail "$what: key-down $((i + 1)) at +$offset ms, expected +$expected ms (± $tolerance)"
    i=$((i + 1))
  done
  e2e_log "$what: key-downs at +${offsets% } ms"
}

# KeySetting.hh with the given key=value items (ASCII, CRLF, as the programs write it).
write_key_settings() {
  local file="$1"
  shift
  { printf '[UserSetting]\r\n'; printf '%s\r\n' "$@"; } >"$file"
}

# mykey.ini in GBK: macro 1 on trigger $2 with the ten steps $3..., the delay $1; the other
# triggers as the program starts them (9, 8, 7, 6).
write_enhancement_settings() {
  local file="$1" delay="$2" trigger="$3"
  shift 3
  {
    printf '[延迟]\r\n时间=%s\r\n[热键]\r\n热键1=%s\r\n热键2=57\r\n热键3=56\r\n热键4=55\r\n热键5=54\r\n' \
      "$delay" "$trigger"
    printf '[热键1]\r\n'
    local s=1 key
    for key in "$@"; do
      printf '热键1_%s=%s\r\n' "$s" "$key"
      s=$((s + 1))
    done
  } | iconv -f UTF-8 -t GBK >"$file"
}
