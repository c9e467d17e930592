#!/usr/bin/env bash
# tools/run-keymapper.sh as a user starts it: it builds the program and shows its main window,
# natively (GTK) by default and under Wine with --wine. Each run uses a virtual display started
# here (so that the screenshot knows where to look); the main window must be on screen within the
# time limit, the screenshot goes to build/run-keymapper-test/<run>.png and must not be blank, and
# once the program is ended (the native one by a signal, the Windows one through its Wine server)
# the script must end too. The run command installs only what its edition needs, builds it
# optimised and stripped, and starts both programs of an edition from one folder, so that they
# share their settings. After the native runs, `cmake --install` of the run command's build
# must work as it is, and the installed copy keeps its settings in the configuration folder.
set -euo pipefail
cd "$(dirname "$0")/../.."

output_dir="$(realpath -m build/run-keymapper-test)"
rm -rf "$output_dir"
mkdir -p "$output_dir"
# tools/run-keymapper.sh --wine builds in build/windows and runs with that build's Wine prefix.
prefix="$(realpath -m build/windows/wineprefix)"

script_pid=""

# Ends the program that a run of tools/run-keymapper.sh started, the script's own child. A native
# program must end on SIGTERM, as at the end of a desktop session: one still there 15 s later
# fails the run and is killed, so that the script can still be seen to end with it.
end_program() { # <script pid> <program> <wine or native>
  if [[ "$3" == wine ]]; then
    WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
    return
  fi
  local pids pid
  pids=$(pgrep -P "$1" -f "^\./$2( |\$)" || true)
  for pid in $pids; do kill "$pid" 2>/dev/null || true; done
  for pid in $pids; do
    if ! timeout 15 tail --pid="$pid" -f /dev/null; then
      echo "run_keymapper_test: FAILED: $2 did not end within 15 s of SIGTERM; killed" >&2
      failures=$((failures + 1))
      kill -KILL "$pid" 2>/dev/null || true
    fi
  done
}

stop_everything() {
  if [[ -n "$script_pid" ]]; then
    WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
    pkill -P "$script_pid" 2>/dev/null || true
    kill "$script_pid" 2>/dev/null || true
    wait "$script_pid" 2>/dev/null || true
  fi
  km_display_stop
}

unset DISPLAY
KM_XVFB_SCREEN=1366x768x24
# shellcheck source=tools/display-env.sh
source tools/display-env.sh
trap stop_everything EXIT

failures=0
fail() {
  echo "run_keymapper_test: FAILED: $*" >&2
  failures=$((failures + 1))
}

# What each edition's run installs: its own build and running, not the whole toolchain.
for group in run-linux run-wine; do
  list=$(tools/install-deps.sh --list "$group")
  case $group in
    run-linux) needed="libwebkit2gtk-4.1-dev libgtk-3-dev xdg-utils" unneeded="wine mingw-w64" ;;
    run-wine) needed="wine mingw-w64" unneeded="libwebkit2gtk-4.1-dev" ;;
  esac
  for package in $needed; do
    grep -qx "$package" <<<"$list" || fail "tools/install-deps.sh $group lacks $package"
  done
  for package in $unneeded libgtest-dev libbenchmark-dev clang sxhkd; do
    grep -qx "$package" <<<"$list" && fail "tools/install-deps.sh $group installs $package"
  done
done

declare -A run_folder
while IFS='|' read -r run arguments program build caption; do
  echo "--- tools/run-keymapper.sh $arguments (display $DISPLAY)"
  # shellcheck disable=SC2086  # the arguments are meant to split
  tools/run-keymapper.sh $arguments >"$output_dir/$run.log" 2>&1 &
  script_pid=$!
  shown=0
  # The first run also builds the program.
  for _ in $(seq 1 1200); do
    if xdotool search --onlyvisible --name "^$caption\$" >/dev/null 2>&1; then
      shown=1
      break
    fi
    kill -0 "$script_pid" 2>/dev/null || break
    sleep 0.5
  done
  if [[ $shown -eq 1 ]]; then
    # The script has gone into the folder it started the program from.
    folder=$(realpath "/proc/$script_pid/cwd")
    if [[ -n "${run_folder[$build]:-}" && "${run_folder[$build]}" != "$folder" ]]; then
      fail "$program ran in $folder, the other program of its edition in ${run_folder[$build]}"
    fi
    run_folder[$build]=$folder
    sleep 2 # let it paint
    import -display "$DISPLAY" -window root "$output_dir/$run.png"
    deviation=$(convert "$output_dir/$run.png" -colorspace Gray -format '%[fx:standard_deviation]' info:)
    if awk -v d="$deviation" 'BEGIN { exit !(d < 0.01) }'; then
      echo "run_keymapper_test: FAILED: the screen is blank with $program's window on it" >&2
      failures=$((failures + 1))
    else
      echo "run_keymapper_test: $program ($build) shows \"$caption\"; screenshot $output_dir/$run.png"
    fi
  else
    echo "run_keymapper_test: FAILED: no window \"$caption\" from tools/run-keymapper.sh $arguments;" \
      "its output is in $output_dir/$run.log" >&2
    tail -n 20 "$output_dir/$run.log" >&2
    failures=$((failures + 1))
  fi
  end_program "$script_pid" "$program" "$build"
  if ! timeout 60 tail --pid="$script_pid" -f /dev/null; then
    echo "run_keymapper_test: FAILED: tools/run-keymapper.sh $arguments did not end with its program" >&2
    failures=$((failures + 1))
  fi
  kill "$script_pid" 2>/dev/null || true
  wait "$script_pid" 2>/dev/null || true
  script_pid=""
done <<'EOF'
keymapper||keymapper|native|Vantorel V2.1版
keymapper-classic|classic|keymapper-classic|native|Vantorel V2.00Beat2版
keymapper-wine|--wine|keymapper|wine|Vantorel V2.1版
keymapper-classic-wine|classic --wine|keymapper-classic|wine|Vantorel V2.00Beat2版
EOF

# A copy in a folder of its own keeps its browser engine's data there too.
for program in keymapper keymapper-classic; do
  [[ -d "${run_folder[native]:-build/run/linux}/browser-data/$program" ]] ||
    fail "$program keeps no browser data beside itself"
done

# Optimised and stripped builds of their own.
for build in linux-release windows-release; do
  grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "build/$build/CMakeCache.txt" ||
    fail "build/$build is not a Release build"
done
stripped() {
  case $1 in
    *.exe) [[ "$(x86_64-w64-mingw32-objdump -p "$1")" == *"symbols stripped"* ]] ;;
    *) [[ "$(file -b "$1")" == *", stripped"* ]] ;;
  esac
}
for file in "${run_folder[native]:-build/run/linux}/keymapper" \
  "${run_folder[native]:-build/run/linux}/keymapper-classic" \
  "${run_folder[wine]:-build/run/windows}/keymapper.exe"; do
  stripped "$file" || fail "$file is not stripped: $(file -b "$file")"
done

# Installed from the run command's build as it is: the install builds what it installs.
install_root=$(mktemp -d)
trap 'stop_everything; rm -rf "$install_root"' EXIT
prefix_dir="$install_root/a prefix"
echo "--- cmake --install build/linux-release --prefix \"$prefix_dir\""
if ! cmake --install build/linux-release --prefix "$prefix_dir" >"$output_dir/install.log" 2>&1; then
  tail -n 20 "$output_dir/install.log" >&2
  fail "cmake --install after the run command failed"
fi
icons=()
for size in 16 32 48 64 128 256; do icons+=("share/icons/hicolor/${size}x$size/apps/keymapper.png"); done
for path in bin/keymapper bin/keymapper-classic share/keymapper "${icons[@]}" \
  share/icons/hicolor/scalable/apps/keymapper.svg; do
  [[ -e "$prefix_dir/$path" ]] || fail "the install has no $path"
done
for size in 16 32 48 64 128 256; do
  [[ "$(identify -format '%wx%h' "$prefix_dir/share/icons/hicolor/${size}x$size/apps/keymapper.png" 2>&1)" == "${size}x$size" ]] ||
    fail "the ${size}x$size icon is not $size pixels square"
done
for program in keymapper keymapper-classic; do
  exec_line=$(grep '^Exec=' "$prefix_dir/share/applications/$program.desktop" || true)
  [[ "$exec_line" == "Exec=\"$prefix_dir/bin/$program\"" ]] ||
    fail "$program's menu entry says \"$exec_line\", not the installed program's full path"
done

# The installed copy keeps its settings in the player's configuration folder, not beside itself.
home="$install_root/home"
mkdir -p "$home"
env -u XDG_CONFIG_HOME HOME="$home" "$prefix_dir/bin/keymapper-classic" >"$output_dir/installed.log" 2>&1 &
installed_pid=$!
for _ in $(seq 1 120); do
  xdotool search --onlyvisible --name '^首次运行$' >/dev/null 2>&1 && break
  sleep 0.5
done
xdotool search --onlyvisible --name '^首次运行$' >/dev/null 2>&1 ||
  fail "the installed keymapper-classic showed no first-run prompt"
[[ -d "$home/.config/keymapper" ]] || fail "the installed copy made no $home/.config/keymapper"
# and its browser engine's data under keymapper/ of the data and cache folders, nowhere else
[[ -d "$home/.local/share/keymapper/keymapper-classic" ]] ||
  fail "the installed copy keeps no browser data in $home/.local/share/keymapper/keymapper-classic"
strays=$(find "$home/.cache" "$home/.local/share" -mindepth 1 -maxdepth 1 -name '*keymapper*' \
  ! -name keymapper 2>/dev/null || true)
[[ -z "$strays" ]] || fail "the installed copy wrote outside its folders: $strays"
written=$(find "$prefix_dir/bin" -mindepth 1 ! -name keymapper ! -name keymapper-classic)
[[ -z "$written" ]] || fail "the installed copy wrote into its bin/: $written"
kill "$installed_pid" 2>/dev/null || true
wait "$installed_pid" 2>/dev/null || true
echo "run_keymapper_test: the install after the run command works; its copy uses $home/.config/keymapper"

if [[ $failures -gt 0 ]]; then
  exit 1
fi
echo "run_keymapper_test: all passed"
