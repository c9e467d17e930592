# shellcheck shell=bash
# Sourced by the scripts that run the Windows programs under Wine:
#   KM_WINE_BUILD_DIR=build/windows source tools/wine-env.sh   ...   km_wine_env_stop
# Exports WINEPREFIX (a prefix of its own under the build directory unless already set), quiet
# Wine settings and KM_XDOTOOL (used by the tests to type "physical" keys), and starts a virtual
# X display when DISPLAY is unset. km_wine_env_stop ends only what this file started.

km_repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
: "${KM_WINE_BUILD_DIR:=$km_repo_root/build/windows}"
mkdir -p "$KM_WINE_BUILD_DIR"

export WINEPREFIX="${WINEPREFIX:-$(cd "$KM_WINE_BUILD_DIR" && pwd)/wineprefix}"
export WINEDEBUG=-all
# No Mono or Gecko installers: the tests need neither, and the prompts would stall them.
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
if command -v xdotool >/dev/null 2>&1; then
  KM_XDOTOOL="$(command -v xdotool)"
  export KM_XDOTOOL
fi

# shellcheck source=tools/display-env.sh
source "$km_repo_root/tools/display-env.sh" || return 1

km_wine_env_stop() {
  wineserver -k >/dev/null 2>&1 || true
  km_display_stop
}

# The first run creates the prefix; later runs reuse it.
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  echo "wine-env: creating the Wine prefix $WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi

# A fresh prefix has no Chinese font of its own. Let Wine's own texts (title bars, menus, message
# boxes) fall back to the system's WenQuanYi font, and let "SimSun" name it, as a Chinese
# Windows would supply SimSun.
if [[ ! -f "$WINEPREFIX/.km-fonts-2" ]]; then
  for face in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif"; do
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
      /v "$face" /t REG_MULTI_SZ /d 'wqy-zenhei.ttc,WenQuanYi Zen Hei Sharp' /f >/dev/null 2>&1
  done
  for face in SimSun 宋体 NSimSun; do
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ \
      /d 'WenQuanYi Zen Hei Sharp' /f >/dev/null 2>&1
  done
  wineserver -w
  touch "$WINEPREFIX/.km-fonts-2"
fi
