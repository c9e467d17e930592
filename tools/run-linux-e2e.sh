#!/usr/bin/env bash
# Builds the Linux programs (preset "linux") and drives both end to end with a real WebKitGTK
# page: a virtual display of their own (no window manager), a key page served on 127.0.0.1 that
# reports every key it gets, keys typed with xdotool. Each run keeps its screenshots and logs in
# build/linux-e2e-output/. The exit code is the scenarios'.
#   KM_E2E_SCENARIOS="a b"   only these scenarios (default: keymapper classic typing foreground
#                            logout two_copies timeline)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="$(realpath -m build/linux)"
output_dir="$(realpath -m build/linux-e2e-output)"
read -r -a scenarios <<<"${KM_E2E_SCENARIOS:-keymapper classic typing foreground logout two_copies timeline}"

cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)" --target keymapper keymapper-classic km_e2e_close_window km_e2e_keys_down km_e2e_type_keys km_e2e_key_window

rm -rf "$output_dir"
mkdir -p "$output_dir"

server_pid=""
unset DISPLAY
# shellcheck source=tools/display-env.sh
source tools/display-env.sh
# shellcheck disable=SC2317  # run from the EXIT trap
stop_everything() {
  if [[ -n "$server_pid" ]]; then kill "$server_pid" 2>/dev/null || true; fi
  km_display_stop
}
trap stop_everything EXIT

status=0
for scenario in "${scenarios[@]}"; do
  run_dir="$output_dir/$scenario"
  mkdir -p "$run_dir"
  tests/gtk/e2e/key_server.py "$run_dir/page.port" &
  server_pid=$!
  for _ in $(seq 1 100); do [[ -s "$run_dir/page.port" ]] && break; sleep 0.1; done
  if E2E_BUILD_DIR="$build_dir" E2E_RUN_DIR="$run_dir" E2E_PAGE_PORT="$(cat "$run_dir/page.port")" \
    "tests/gtk/e2e/$scenario.sh"; then
    echo "== $scenario: passed"
  else
    echo "== $scenario: FAILED (see $run_dir)"
    status=1
  fi
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
done
exit "$status"
