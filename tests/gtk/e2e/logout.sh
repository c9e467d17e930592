#!/usr/bin/env bash
# A logout, again and again: each round starts keymapper or keymapper-classic on an X server of
# its own (sometimes with remap mode on, so that the input thread holds grabs), then ends the
# session as a logout does, with SIGTERM to the program and the X server going away at nearly
# the same moment, in either order, a few milliseconds apart or at once, or the X server alone
# going away; each program meets each order with remap mode off and on. The program must be
# gone within a few seconds every time; one that is not is a hang (its threads' stacks go to the
# log). Run by tools/run-linux-e2e.sh.
#   KM_LOGOUT_ROUNDS   rounds (default 20: ten of each program)
set -euo pipefail
E2E_SCENARIO=logout
# shellcheck source=tests/gtk/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=tools/display-env.sh
source "$E2E_HERE/../../../tools/display-env.sh"

rounds="${KM_LOGOUT_ROUNDS:-20}"
shared_display="$DISPLAY"
round_server=""
stop_round_server() {
  if [[ -n "$round_server" ]]; then kill -KILL "$round_server" 2>/dev/null || true; fi
  e2e_stop_started
}
trap stop_round_server EXIT

# Sleeps $1 milliseconds (0: not at all).
sleep_ms() { (($1 == 0)) || sleep "$(awk -v ms="$1" 'BEGIN {printf "%.3f", ms / 1000}')"; }

# The window captioned $1 on this round's server, within $2 seconds.
round_window_up() {
  local deadline=$((SECONDS + $2))
  until [[ -n "$(window_id "$1")" ]]; do
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
}

hangs=0
for round in $(seq 1 "$rounds"); do
  if ((round % 2)); then program=keymapper; else program=keymapper-classic; fi
  e2e_captions_of "$([[ $program == keymapper ]] && echo keymapper || echo classic)"
  folder="$E2E_RUN_DIR/round-$round"
  mkdir -p "$folder"
  cp "$E2E_BUILD_DIR/apps/$program" "$folder/"
  write_key_settings "$folder/KeySetting.hh" key1=74 key3=75

  km_start_xvfb || e2e_fail "round $round: no X server"
  round_server="$KM_XVFB_PID"
  start_program "$folder" "$program" "$folder/$program.out" --game-page "$E2E_PAGE"
  pid=$E2E_LAST_PID
  round_window_up "$main_caption" 30 || e2e_fail "round $round: $program showed no main window"
  remap=off
  if ((((round - 1) / 8) % 2 == 1)); then
    # keymapper's help window comes first; its button closes it.
    if [[ $program == keymapper ]] && round_window_up "$help_caption" 10; then
      click_window "$help_caption" 180 418
    fi
    xdotool windowfocus --sync "$(window_id "$main_caption")" 2>/dev/null || true
    xdotool key F10
    round_window_up "$on_caption" 10 && remap=on
  fi

  delay=$(((round * 7) % 30))
  signal=$([[ $((round % 3)) == 0 ]] && echo KILL || echo TERM)
  case $((((round - 1) / 2) % 4)) in
    0)
      order="SIGTERM, then the X server (SIG$signal) $delay ms later"
      kill -TERM "$pid"
      sleep_ms "$delay"
      kill "-$signal" "$round_server"
      ;;
    1)
      order="the X server (SIG$signal), then SIGTERM $delay ms later"
      kill "-$signal" "$round_server"
      sleep_ms "$delay"
      kill -TERM "$pid" 2>/dev/null || true
      ;;
    2)
      order="SIGTERM and the X server (SIG$signal) at once"
      kill -TERM "$pid" && kill "-$signal" "$round_server"
      ;;
    *)
      order="the X server (SIG$signal) alone"
      kill "-$signal" "$round_server"
      ;;
  esac

  deadline=$((SECONDS + 5))
  while ! program_ended "$pid" && ((SECONDS < deadline)); do sleep 0.05; done
  if program_ended "$pid"; then
    e2e_log "round $round: $program (remap mode $remap), $order: ended"
  else
    hangs=$((hangs + 1))
    e2e_log "round $round: $program (remap mode $remap), $order: STILL RUNNING after 5 s"
    gdb -p "$pid" -batch -ex 'thread apply all bt' >"$folder/stacks.txt" 2>&1 || true
    kill -KILL "$pid" 2>/dev/null || true
  fi
  wait "$pid" 2>/dev/null || true
  wait "$round_server" 2>/dev/null || true
  round_server=""
  export DISPLAY="$shared_display"
done

((hangs == 0)) || e2e_fail "$hangs of $rounds logouts left the program running (stacks in round-*/stacks.txt)"
e2e_log "passed: $rounds logouts, each program gone within 5 s"
