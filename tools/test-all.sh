#!/usr/bin/env bash
# Builds everything and runs every test: the C++ format and the shell scripts checked, the
# portable code natively (plain and under AddressSanitizer + UndefinedBehaviorSanitizer), the
# INI reader's fuzzer for a fixed number of runs, the Windows programs cross-built and tested
# under Wine in a virtual X display, the Windows release archive built twice to show that it is
# reproducible, the Debian package installed, started and removed in a brand-new Debian 12 root,
# the run command, and the fresh root script that CI runs this command in (.ci/run).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh all
jobs=$(nproc)

step() { printf '\n=== %s (at %d s) ===\n' "$*" "$SECONDS"; }

step "C++ sources follow the committed .clang-format"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

step "shell scripts pass shellcheck"
# Every committed script: the .sh files and those without the extension that start with a bash
# shebang (.ci/run). Sourced files are followed from the repository's root.
shell_scripts() {
  git ls-files '*.sh'
  git ls-files -z | while IFS= read -r -d '' file; do
    [[ "$file" != *.sh && -f "$file" ]] && head -n 1 "$file" | grep -Eq '^#!.*[/ ](ba)?sh( |$)' &&
      echo "$file"
  done
  return 0
}
mapfile -t scripts < <(shell_scripts | sort -u)
shellcheck -x "${scripts[@]}"

step "native build and tests"
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"

step "native tests under ASan + UBSan"
cmake --preset native-asan >/dev/null
cmake --build --preset native-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --preset native-asan -j "$jobs"

step "Linux programs on GTK: the X11 backend's tests, each on a virtual display of its own"
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs"
ctest --preset linux -j 4 -R '^gtk_'
tools/run-linux-e2e.sh

step "fuzzing the INI reader"
tools/run-fuzz.sh

step "Windows programs under Wine"
tools/run-win32-tests.sh
tools/run-e2e.sh

step "release archive: built twice, same bytes, what a player needs"
tests/package/check-package.sh

step "Debian package: apt install in a brand-new Debian 12 root, both programs start, apt purge"
# It makes a root of its own, which needs root here and cannot nest inside another root (ours,
# or any chroot such as a fresh Debian root made by other tools).
if [ "$(id -u)" -eq 0 ] && [ -z "${KM_FRESH_ROOT:-}" ] && ! ischroot; then
  tests/package/check-deb.sh
else
  echo "skipped: run tests/package/check-deb.sh as root on the machine itself"
fi

step "tools/run-keymapper.sh shows each program's main window"
tests/tools/run_keymapper_test.sh

step "the fresh root that CI runs this command in"
# Inside that root (KM_FRESH_ROOT is set there) the root's own tests would only recurse.
if [[ -n "${KM_FRESH_ROOT:-}" ]] || ischroot; then
  echo "skipped: this run is inside a fresh root already"
elif [[ "$(id -u)" -ne 0 ]]; then
  echo "skipped: needs root (chroot and mounts)"
else
  tests/tools/fresh_root_test.sh
fi

step "all tests passed"
