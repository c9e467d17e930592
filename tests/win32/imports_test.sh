#!/usr/bin/env bash
# tests/win32/imports_test.sh <Windows build directory>
#
# Every program of a MinGW build must run from any folder with nothing installed: it may import
# only DLLs that Windows itself ships, never the MinGW runtimes (libstdc++-6.dll,
# libgcc_s_seh-1.dll, libwinpthread-1.dll) or any other DLL. Reads each .exe's import table with
# objdump. Before that, it proves the check refuses a program linked against the shared runtimes.
set -euo pipefail

build_dir="${1:?usage: imports_test.sh <Windows build directory>}"
objdump="${KM_MINGW_OBJDUMP:-x86_64-w64-mingw32-objdump}"
compiler="${KM_MINGW_CXX:-x86_64-w64-mingw32-g++-posix}"

# What the programs and their tests use, all part of Windows (lower case).
system_dlls=(
  kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll shlwapi.dll ole32.dll oleaut32.dll
  comctl32.dll comdlg32.dll imm32.dll winmm.dll uxtheme.dll dwmapi.dll version.dll shcore.dll
  msvcrt.dll ucrtbase.dll
)

imported_dlls() { "$objdump" -p "$1" | awk '/DLL Name:/ { print tolower($3) }'; }

# Prints the DLLs of <exe> that Windows does not ship; succeeds when there are none.
foreign_imports() {
  local dll known found=0
  while read -r dll; do
    known=0
    for system in "${system_dlls[@]}"; do [[ "$dll" == "$system" ]] && known=1 && break; done
    # The universal C runtime's API sets are part of Windows 10 and later.
    [[ "$dll" == api-ms-win-crt-*.dll || "$dll" == api-ms-win-core-*.dll ]] && known=1
    if [[ $known -eq 0 ]]; then
      echo "$dll"
      found=1
    fi
  done < <(imported_dlls "$1")
  return "$found"
}

status=0

# The check must be able to fail: a program built without the static link options.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf '%s\n' '#include <iostream>' '#include <thread>' \
  'int main() { std::thread t([] { std::cout << 1; }); t.join(); }' >"$scratch/shared.cpp"
"$compiler" "$scratch/shared.cpp" -o "$scratch/shared.exe"
if refused=$(foreign_imports "$scratch/shared.exe"); then
  echo "imports_test: FAILED: a program linked against the shared runtimes passed the check" >&2
  status=1
elif ! grep -qx 'libstdc++-6.dll' <<<"$refused"; then
  echo "imports_test: FAILED: the shared C++ runtime was not among the refused DLLs: $refused" >&2
  status=1
fi

mapfile -t programs < <(find "$build_dir" \( -name 'wineprefix*' -o -name CMakeFiles \) -prune \
  -o -name '*.exe' -print | sort)
for wanted in keymapper.exe keymapper-classic.exe; do
  if ! printf '%s\n' "${programs[@]}" | grep -q "/$wanted\$"; then
    echo "imports_test: FAILED: $wanted was not built in $build_dir" >&2
    status=1
  fi
done
for program in "${programs[@]}"; do
  if foreign=$(foreign_imports "$program"); then
    echo "imports_test: $program imports system DLLs only: $(imported_dlls "$program" | tr '\n' ' ')"
  else
    echo "imports_test: FAILED: $program needs DLLs that Windows does not have: $(tr '\n' ' ' <<<"$foreign")" >&2
    status=1
  fi
done
exit "$status"
