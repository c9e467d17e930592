#!/usr/bin/env bash
# Runs inside a brand-new Debian 12 root (tests/package/check-deb.sh puts it there with the
# package): installs the .deb as a player would, with `apt install ./keymapper_….deb`, starts
# each program under Xvfb and waits for its main window, then removes the package and checks that
# nothing of it is left.
#   deb-in-fresh-root.sh DEB
# Screenshots (PNG) go to stdout as base64 between "screenshot NAME" and "end of screenshot".
set -euo pipefail
deb=$(realpath "$1")
export DEBIAN_FRONTEND=noninteractive
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { printf '\n--- %s\n' "$*"; }

# What the file system holds, apart from what changes on its own (logs, apt's caches and lists,
# dpkg's own records) and the mounts of the root.
snapshot() {
  find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp \
    -o -path /src -o -path /var/log -o -path /var/cache -o -path /var/lib/apt \
    -o -path /var/lib/dpkg \) -prune -o -print | sort
}

installed_packages() { dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" { print $2 }' | sort; }

# The programs run as a player does: an ordinary user with a home of their own. The root's top
# folder may have been made private (mktemp); on a real machine everyone may enter it.
chmod 755 /
useradd --create-home --shell /bin/bash player

step "apt-get update"
apt-get update -qq
snapshot >/tmp/before
installed_packages >/tmp/packages-before

step "apt install ./$(basename "$deb")"
(cd "$(dirname "$deb")" && apt-get install -y -qq "./$(basename "$deb")" >/tmp/apt-install.log) ||
  { cat /tmp/apt-install.log; fail "apt could not install the package"; }
dpkg-query -W -f='${Package} ${Version} ${Status}\n' keymapper
dpkg-query -L keymapper | sort >/tmp/package-paths

# Before any test tool is installed: the package's Depends alone bring every shared library.
programs=(/usr/bin/keymapper /usr/bin/keymapper-classic)
for program in "${programs[@]}"; do
  [ -x "$program" ] || fail "$program was not installed"
  if ldd "$program" | grep 'not found'; then fail "$program lacks the libraries above"; fi
done
mapfile -t entries < <(grep '^/usr/share/applications/.*\.desktop$' /tmp/package-paths)
for program in "${programs[@]}"; do
  name=$(basename "$program")
  # by its full path, so that a desktop whose PATH lacks /usr/bin still starts it
  grep -Eqx "Exec=/usr/bin/$name( .*)?" "${entries[@]}" /dev/null ||
    fail "no menu entry of the package starts /usr/bin/$name"
done
for size in 16 32 48 64 128 256; do
  grep -qx "/usr/share/icons/hicolor/${size}x$size/apps/keymapper.png" /tmp/package-paths ||
    fail "the package installs no ${size}x$size icon"
done
grep -qx /usr/share/icons/hicolor/scalable/apps/keymapper.svg /tmp/package-paths ||
  fail "the package installs no scalable icon"

# Links and the maker's site open through xdg-open, which the package depends on.
dpkg-query -W -f='${Depends}\n' keymapper | tr ',' '\n' | grep -q '^ *xdg-utils' ||
  fail "the package does not depend on xdg-utils"
command -v xdg-open >/dev/null || fail "xdg-open is not there after the install"

# Its documentation, where Debian keeps a package's: the copyright, the player's guide, and a
# manual page for each program, compressed.
for doc in copyright 使用说明.txt; do
  [ -s "/usr/share/doc/keymapper/$doc" ] || fail "/usr/share/doc/keymapper/$doc is missing or empty"
done
grep -q '^Copyright: ' /usr/share/doc/keymapper/copyright || fail "the copyright file names no holder"
for program in "${programs[@]}"; do
  name=$(basename "$program")
  page=/usr/share/man/man1/$name.1.gz
  gzip -t "$page" 2>/dev/null || fail "$page is missing or not gzip"
  title=${name^^}
  [[ "$(zcat "$page" | sed -n 1p)" == ".TH ${title//-/\\-} 1 "* ]] ||
    fail "$page is not the section 1 page of $name"
done
echo "documentation: $(grep -c '^/usr/share/\(doc\|man\)/.*[^/]$' /tmp/package-paths) files"

step "test tools (not part of the package)"
tools=(xvfb xdotool imagemagick desktop-file-utils)
apt-get install -y -qq --no-install-recommends "${tools[@]}" >/dev/null

# Each menu entry is valid and names an icon that the package installs.
for entry in "${entries[@]}"; do
  desktop-file-validate "$entry" || fail "$entry is not a valid desktop entry"
  icon=$(sed -n 's/^Icon=//p' "$entry" | head -n 1)
  grep -Eq "/icons/.*/$icon\.(png|svg)\$" /tmp/package-paths ||
    fail "$entry names the icon \"$icon\", which the package does not install"
  echo "$entry: valid, icon $icon"
done

mkdir -p /tmp/home-xvfb
unset DISPLAY
KM_XVFB_SCREEN=1366x768x24
KM_XVFB_LOG=/tmp/xvfb.log
# check-deb.sh hands the display functions in beside this script; the server's home is not root's.
# shellcheck source=tools/display-env.sh
HOME=/tmp/home-xvfb source "$(dirname "$0")/display-env.sh" || fail "Xvfb did not start"

window_shown() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }

# program, then the captions of the windows it must show
start_and_see() {
  local program=$1 pid deadline caption
  shift
  step "start $program, wait for: $*"
  runuser -u player -- env HOME=/home/player DISPLAY="$DISPLAY" LANG=C.UTF-8 "$program" \
    >"/tmp/$program.log" 2>&1 &
  pid=$!
  deadline=$((SECONDS + 60))
  for caption in "$@"; do
    until window_shown "$caption"; do
      kill -0 "$pid" 2>/dev/null || { cat "/tmp/$program.log"; fail "$program ended before its window showed"; }
      ((SECONDS < deadline)) || { cat "/tmp/$program.log"; fail "no window \"$caption\" after 60 s"; }
      sleep 0.2
    done
  done
  sleep 8 # the windows draw themselves and their pages for the screenshot
  echo "screenshot $program"
  # import, not xwd: a window of another depth than the root (the translucent ones) reads back
  # black from the root window itself.
  import -window root png:- | base64 -w 76
  echo "end of screenshot"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "$program showed: $*"
}

# What a player's home holds after the runs: the programs' own files and the browser engine's.
show_home() {
  echo "the player's home after both programs ran:"
  (cd /home/player && find . -mindepth 1 -maxdepth 3 ! -name ".bash*" ! -name .profile | sort | sed 's/^/  /')
  # The programs' own files go to one keymapper folder in each of the XDG folders.
  for program in keymapper keymapper-classic; do
    [ -d "/home/player/.local/share/keymapper/$program" ] ||
      fail "$program keeps no browser data in ~/.local/share/keymapper/$program"
  done
  strays=$(find /home/player -mindepth 1 -maxdepth 3 -name '*keymapper*' \
    ! -path '/home/player/.config/keymapper*' ! -path '/home/player/.local/share/keymapper*' \
    ! -path '/home/player/.cache/keymapper*')
  [ -z "$strays" ] || fail "the programs wrote outside their folders: $strays"
}

start_and_see keymapper "Vantorel V2.1版" "帮助信息（请认真查看！）"
# No settings yet in the player's folder: the first-run prompt comes up over the main window.
start_and_see keymapper-classic "Vantorel V2.00Beat2版" "首次运行"
show_home
km_display_stop

step "apt purge keymapper"
apt-get purge -y -qq keymapper >/dev/null
dpkg-query -W keymapper >/dev/null 2>&1 && fail "dpkg still knows keymapper"
# Its folders may stay while other packages still use them; its files may not.
ours=$(while read -r path; do [ -d "$path" ] || [ ! -e "$path" ] || echo "$path"; done </tmp/package-paths)
if [ -n "$ours" ]; then
  printf '%s\n' "$ours"
  fail "the paths above of the package are still there"
fi

# Then every package that came with it or for the test: the root must be as it was, so that
# nothing the package did on its way (its maintainer scripts, triggers it set off) stays.
step "purge what came with it and the test tools"
apt-get autoremove --purge -y -qq >/dev/null
mapfile -t added < <(installed_packages | comm -13 /tmp/packages-before -)
[ ${#added[@]} -eq 0 ] || apt-get purge -y -qq "${added[@]}" >/dev/null
snapshot >/tmp/after
# What the dependencies' own scripts leave (account backups, systemd's and D-Bus's state), and
# the homes, where the X server's GPU shader cache and the player's own files stay, as apt
# leaves every home alone: none of it is the package's, as the list shows.
system_traces='^/etc/(shadow|gshadow|passwd|group|subuid|subgid)-$|^/etc/(hosts|machine-id|mtab)$|^/var/lib/(private|systemd)(/|$)|^/root(/|$)|^/home/player/'
traces=$(comm -13 /tmp/before /tmp/after | grep -E "$system_traces" || true)
if [ -n "$traces" ]; then
  echo "left in the homes and by the dependencies' own scripts, not by the package:"
  printf '%s\n' "$traces" | sed -E 's@^(/(root|home/player)/[^/]+/[^/]+)/.*@\1/...@' | uniq | sed 's/^/  /'
fi
if grep -i keymapper /tmp/after | grep -Ev "$system_traces"; then fail "the paths above still carry the package's name"; fi
left=$(comm -13 /tmp/before /tmp/after | grep -Ev "$system_traces" || true)
if [ -n "$left" ]; then
  printf '%s\n' "$left"
  fail "the paths above were not there before the package was installed"
fi
echo "PASS: installed with apt, both programs showed their main windows, removed without a trace"
