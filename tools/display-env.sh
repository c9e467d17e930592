# Sourced by the scripts that need an X display: starts a virtual one (Xvfb, no window manager)
# when DISPLAY is unset.
#   source tools/display-env.sh   ...   km_display_stop
# km_display_stop ends only the server this file started.

KM_XVFB_PID=""

# Xvfb picks a free display number itself and writes it to a file, so that several runs that
# start at the same moment never race for one number.
km_start_xvfb() {
  local number_file
  number_file="$(mktemp)"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  KM_XVFB_PID=$!
  local tries
  for tries in $(seq 1 100); do
    [[ -s "$number_file" ]] && break
    if ! kill -0 "$KM_XVFB_PID" 2>/dev/null; then
      echo "display-env: Xvfb did not start" >&2
      KM_XVFB_PID=""
      rm -f "$number_file"
      return 1
    fi
    sleep 0.1
  done
  export DISPLAY=":$(tr -d '[:space:]' <"$number_file")"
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
  km_start_xvfb || return 1
fi
