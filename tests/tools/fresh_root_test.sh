#!/usr/bin/env bash
# Tests of tools/fresh-root.sh with cheap commands inside the root: the exit status is the
# command's; the root is a clean clone of the committed HEAD with /proc, /sys, /dev, /dev/shm, /tmp
# and this machine's /tmp/.X11-unix mounted, and a / that every user may enter; and whatever way
# a run ends (failure, signal) its mounts, processes and folder are gone while this machine's
# /tmp/.X11-unix stays untouched.
# Needs root. Runs on a scratch clone of this checkout's HEAD with the checkout's fresh-root.sh,
# so that it can add commits and uncommitted files of its own.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
[[ "$(id -u)" -eq 0 ]] || { echo "fresh_root_test: needs root" >&2; exit 1; }

failures=0
fail() {
  echo "fresh_root_test: FAILED: $*" >&2
  failures=$((failures + 1))
}

scratch=$(mktemp -d /var/tmp/km-fresh-root-test.XXXXXX)
x_probe=""
cleanup() {
  [[ -n "$x_probe" ]] && rm -f "$x_probe"
  rm -rf "$scratch"
}
trap cleanup EXIT

git clone --quiet "$here" "$scratch/repo"
# The script as it is in the checkout, committed or not.
cp "$here/tools/fresh-root.sh" "$scratch/repo/tools/fresh-root.sh"
echo committed >"$scratch/repo/committed-probe"
git -C "$scratch/repo" add committed-probe tools/fresh-root.sh
git -C "$scratch/repo" -c user.name=test -c user.email=test@localhost \
  commit --quiet -m "probe"
echo uncommitted >"$scratch/repo/uncommitted-probe"
echo changed >>"$scratch/repo/committed-probe"
head_commit=$(git -C "$scratch/repo" rev-parse HEAD)
fresh_root="$scratch/repo/tools/fresh-root.sh"

# A file in this machine's X socket folder, which the root must show and never remove.
mkdir -p /tmp/.X11-unix && chmod 1777 /tmp/.X11-unix
x_probe=$(mktemp /tmp/.X11-unix/km-fresh-root-test.XXXXXX)

mounts_below() { awk -v r="$1" '$5 == r || index($5, r "/") == 1 { print $5 }' /proc/self/mountinfo; }

# After a run whose command printed its root's path on the first line of <output>: nothing of
# that root is left.
expect_root_gone() { # <case> <output file>
  local root
  root=$(head -n 1 "$2")
  if [[ "$root" != /* ]]; then
    fail "$1: the command gave no root path (got '$root')"
    return
  fi
  [[ -z "$(mounts_below "$root")" ]] || fail "$1: still mounted below $root: $(mounts_below "$root" | tr '\n' ' ')"
  [[ ! -e "$root" ]] || fail "$1: the root $root was left behind"
  [[ -e "$x_probe" ]] || fail "$1: this machine's /tmp/.X11-unix lost a file"
}

# --- the exit status is the command's, and a run that fails leaves nothing behind
while read -r wanted command; do
  status=0
  "$fresh_root" bash -c "echo \"\$KM_FRESH_ROOT\"; $command" >"$scratch/out" 2>"$scratch/err" || status=$?
  [[ $status -eq $wanted ]] || fail "'$command' ended with $status, not $wanted: $(cat "$scratch/err")"
  expect_root_gone "'$command'" "$scratch/out"
done <<'EOF'
0 true
1 false
7 exit 7
127 no-such-command-anywhere
EOF

# --- inside: the clean clone of HEAD, the mounts, this machine's displays
# shellcheck disable=SC2016  # expanded by the shell inside the root
inside='
echo "$KM_FRESH_ROOT"
echo "head $(cat .git/HEAD)"
echo "pwd $(pwd)"
[ -e committed-probe ] && echo "committed $(cat committed-probe)"
[ -e uncommitted-probe ] && echo "uncommitted present"
for m in /proc /sys /dev /dev/shm /tmp /tmp/.X11-unix; do
  awk -v m="$m" "\$5 == m { found = 1 } END { exit !found }" /proc/self/mountinfo && echo "mounted $m"
done
ls -a /tmp/.X11-unix | sed "s/^/x11 /"
[ -e /usr/bin/cmake ] && echo "cmake installed"
echo "mode of / $(stat -c %a /)"
exit 0
'
status=0
"$fresh_root" bash -c "$inside" >"$scratch/out" 2>"$scratch/err" || status=$?
[[ $status -eq 0 ]] || fail "the look inside ended with $status: $(cat "$scratch/err")"
expect_line() { grep -qxF "$1" "$scratch/out" || fail "inside the root: no line '$1' in: $(tr '\n' '|' <"$scratch/out")"; }
expect_no_line() { ! grep -qxF "$1" "$scratch/out" || fail "inside the root: '$1' should not be there"; }
expect_line "head $head_commit"
expect_line "pwd /src"
expect_line "committed committed"
expect_no_line "uncommitted present"
for m in /proc /sys /dev /dev/shm /tmp /tmp/.X11-unix; do expect_line "mounted $m"; done
expect_line "x11 $(basename "$x_probe")"
expect_no_line "cmake installed"
expect_line "mode of / 755"
expect_root_gone "the look inside" "$scratch/out"

# --- a signal to the script ends the command and still cleans up
# shellcheck disable=SC2016  # expanded by the shell inside the root
"$fresh_root" bash -c 'echo "$KM_FRESH_ROOT"; echo $$; exec sleep 600' >"$scratch/out" 2>"$scratch/err" &
runner=$!
for _ in $(seq 1 600); do
  [[ $(wc -l <"$scratch/out") -ge 2 ]] && break
  sleep 0.1
done
inner=$(sed -n 2p "$scratch/out")
if [[ -z "$inner" ]]; then
  fail "the signalled run never started its command: $(cat "$scratch/err")"
  kill "$runner" 2>/dev/null || true
  wait "$runner" 2>/dev/null || true
else
  kill -TERM "$runner"
  status=0
  timeout 60 tail --pid="$runner" -f /dev/null || fail "the signalled run did not end within 60 s"
  wait "$runner" || status=$?
  [[ $status -eq 143 ]] || fail "the signalled run ended with $status, not 143"
  ! kill -0 "$inner" 2>/dev/null || {
    fail "the command of the signalled run ($inner) still runs"
    kill -KILL "$inner" 2>/dev/null || true
  }
  expect_root_gone "the signalled run" "$scratch/out"
fi

if [[ $failures -gt 0 ]]; then
  echo "fresh_root_test: $failures failure(s)" >&2
  exit 1
fi
echo "fresh_root_test: all passed"
