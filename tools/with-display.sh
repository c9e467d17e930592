#!/usr/bin/env bash
# Runs a command on the current X display, or on a virtual display of its own when there is
# none (as the GTK tests do under ctest).
set -euo pipefail
# shellcheck source=tools/display-env.sh
source "$(dirname "$0")/display-env.sh"
trap km_display_stop EXIT
"$@"
