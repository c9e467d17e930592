# shellcheck shell=bash
# The steps that the end-to-end scenarios of both builds share, sourced first by
# tests/win32/e2e/lib.sh (the Windows programs under Wine) and tests/gtk/e2e/lib.sh (the Linux ones).
# Each of those defines window_visible and window_gone for its windows; E2E_RUN_DIR is the
# folder for this run's screenshots and logs.

E2E_LIMIT_SECONDS="${E2E_LIMIT_SECONDS:-60}"
E2E_STARTED_PIDS=()

e2e_log() { printf '[%s %s] %s\n' "$(date +%H:%M:%S)" "${E2E_SCENARIO:-e2e}" "$*"; }

e2e_fail() {
  printf '[%s %s] FAILED: %s\n' "$(date +%H:%M:%S)" "${E2E_SCENARIO:-e2e}" "$*" >&2
  e2e_shot "failure-${E2E_SCENARIO:-e2e}" >&2 || true
  exit 1
}

# The programs started by this scenario go when it ends, whichever way it ends.
e2e_stop_started() {
  local pid
  for pid in "${E2E_STARTED_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap e2e_stop_started EXIT

e2e_shot() { import -window root "$E2E_RUN_DIR/$1.png" 2>/dev/null && e2e_log "screenshot $1.png"; }

# Polls "$@" every 0.2 s until it succeeds; fails with the message $1 after the limit.
e2e_wait_for() {
  local what="$1"
  shift
  local deadline=$((SECONDS + E2E_LIMIT_SECONDS))
  until "$@"; do
    ((SECONDS < deadline)) || e2e_fail "gave up after ${E2E_LIMIT_SECONDS} s waiting for $what"
    sleep 0.2
  done
}

# The X window whose title is exactly $1 and that is mapped; nothing when there is none.
window_id() {
  local pattern
  # shellcheck disable=SC2016  # the sed expression is meant literally
  pattern="^$(printf '%s' "$1" | sed 's/[][\\.*^$()+?{}|]/\\&/g')\$"
  xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1
}

e2e_wait_window() { e2e_wait_for "the window \"$1\"" window_visible "$1"; }
e2e_wait_window_gone() { e2e_wait_for "the window \"$1\" to close" window_gone "$1"; }

program_ended() { ! kill -0 "$1" 2>/dev/null; }
e2e_wait_program_end() { e2e_wait_for "$2 to end" program_ended "$1"; }

# The captions a scenario finds the windows of a program by ($1: keymapper or classic), as the
# program's window tables give them: main_caption, on_caption and off_caption (the main window
# while remap mode is on and after it is off), and those of the windows the program opens.
# shellcheck disable=SC2034  # the scenarios read them
e2e_captions_of() {
  local remap_on="正在进行改键    " remap_off="已经取消改键    "
  case "$1" in
    keymapper)
      main_caption="Vantorel V2.1版"
      help_caption="帮助信息（请认真查看！）"
      enhancement_caption="一键等于多键"
      ;;
    classic)
      main_caption="Vantorel V2.00Beat2版"
      prompt_caption="首次运行"
      saved_caption="成功提示"
      ;;
    *) e2e_fail "no captions of a program \"$1\"" ;;
  esac
  on_caption="$remap_on$main_caption"
  off_caption="$remap_off$main_caption"
  settings_caption="自定义键设置"
}
