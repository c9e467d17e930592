# shellcheck shell=bash
# Sourced by the scripts that need an X display: starts a virtual one (Xvfb, no window manager)
# when DISPLAY is unset.
#   [KM_XVFB_SCREEN=1366x768x24] [KM_XVFB_LOG=file] source tools/display-env.sh ... km_display_stop
# km_display_stop ends only the server this file started. Every virtual display of the scripts
# is started here, by km_start_xvfb.

KM_XVFB_PID="${KM_XVFB_PID:-}"

# km_start_xvfb [SCREEN] [LOG]: a virtual display of SCREEN (width x height x depth, default
# 1280x1024x24), its output in LOG (default none), exported as DISPLAY. Xvfb picks a free display
# number itself and writes it to a file, so that several runs that start at the same moment never
# race for one number.
km_start_xvfb() {
  local screen="${1:-1280x1024x24}" log="${2:-/dev/null}" number_file
  number_file="$(mktemp)"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$number_file" >"$log" 2>&1 &
  KM_XVFB_PID=$!
  local _
  for _ in $(seq 1 300); do
    [[ -s "$number_file" ]] && break
    if ! kill -0 "$KM_XVFB_PID" 2>/dev/null; then
      echo "display-env: Xvfb did not start" >&2
      KM_XVFB_PID=""
      rm -f "$number_file"
      return 1
    fi
    sleep 0.1
  done
  if [[ ! -s "$number_file" ]]; then
    echo "display-env: Xvfb gave no display number" >&2
    km_display_stop
    rm -f "$number_file"
    return 1
  fi
  DISPLAY=":$(tr -d '[:space:]' <"$number_file")"
  export DISPLAY
  rm -f "$number_file"
}

km_display_stop() {
  if [[ -n "$KM_XVFB_PID" ]]; then
    kill "$KM_XVFB_PID" 2>/dev/null || true
    wait "$KM_XVFB_PID" 2>/dev/null || true
    KM_XVFB_PID=""
  fi
}

if [[ -z "${DISPLAY:-}" ]]; then
  km_start_xvfb "${KM_XVFB_SCREEN:-}" "${KM_XVFB_LOG:-}" || return 1
fi
