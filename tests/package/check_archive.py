#!/usr/bin/env python3
"""Checks the Windows release archive that tools/package.sh writes.

usage: check_archive.py ARCHIVE SOURCE_ROOT [PATH...]

- The archive holds one folder, keymapper-<version>/, with keymapper.exe, keymapper-classic.exe
  and 使用说明.txt, in that order; the guide is the committed file, byte for byte, and its
  name is flagged as UTF-8 so that Windows shows it in Chinese.
- Every entry carries one and the same time and a fixed mode.
- Each program is a 64-bit Windows GUI program that imports system DLLs only (the C and C++
  runtimes are linked in), is stripped, carries no link time stamp, and contains none of the
  given paths (the source and build folders), neither as bytes nor as UTF-16.
- Each program's version resource names the product and its version, with a description in
  Simplified Chinese and in English.
"""

import pathlib
import re
import subprocess
import sys
import tempfile
import zipfile

PROGRAMS = {
    "keymapper.exe": "2.1",
    "keymapper-classic.exe": "2.00Beat2",
}
GUIDE = "使用说明.txt"
UTF8_NAME_FLAG = 0x800

# DLLs that every 64-bit Windows 10 and 11 has in System32.
SYSTEM_DLLS = {
    "advapi32.dll", "comctl32.dll", "comdlg32.dll", "dwmapi.dll", "gdi32.dll", "imm32.dll",
    "kernel32.dll", "msvcrt.dll", "ole32.dll", "oleaut32.dll", "shcore.dll", "shell32.dll",
    "shlwapi.dll", "user32.dll", "uxtheme.dll", "version.dll", "winmm.dll", "ws2_32.dll",
}
TOOLS = "x86_64-w64-mingw32-"


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def check_entries(archive, guide_bytes):
    faults = []
    infos = archive.infolist()
    if not infos or not infos[0].filename.endswith("/"):
        return ["does not start with its folder"], None
    folder = infos[0].filename
    names = [info.filename for info in infos]
    expected = [folder] + [folder + name for name in [*PROGRAMS, GUIDE]]
    if names != expected:
        faults.append(f"holds {names}, expected {expected}")
    if not re.fullmatch(r"keymapper-[0-9.]+/", folder):
        faults.append(f"folder {folder!r} is not keymapper-<version>/")
    if len({info.date_time for info in infos}) != 1:
        faults.append("entries carry different times")
    for info in infos:
        mode = info.external_attr >> 16
        wanted = 0o40755 if info.is_dir() else 0o100755 if info.filename.endswith(".exe") else 0o100644
        if mode != wanted:
            faults.append(f"{info.filename}: mode {mode:o}, expected {wanted:o}")
    guide = folder + GUIDE
    if guide in names:
        if not archive.getinfo(guide).flag_bits & UTF8_NAME_FLAG:
            faults.append(f"{GUIDE}: name not flagged as UTF-8")
        if archive.read(guide) != guide_bytes:
            faults.append(f"{GUIDE} differs from the committed guide")
    return faults, folder


def contains_path(data, path):
    """Whether data holds path, as bytes or as UTF-16, as a path of its own: not the tail or the
    start of a longer name, so that a checkout at /src does not match a static library's own
    "winpthreads/src"."""
    for encoding, width in (("utf-8", 1), ("utf-16-le", 2)):
        needle = path.encode(encoding)
        start = data.find(needle)
        while start != -1:
            before = data[max(start - width, 0):start].decode(encoding, "ignore")
            after = data[start + len(needle):start + len(needle) + width].decode(encoding, "ignore")
            longer_before = before.isalnum() or (before != "" and before in "._-/\\")
            longer_after = after.isalnum() or (after != "" and after in "._-")
            if not longer_before and not longer_after:
                return True
            start = data.find(needle, start + 1)
    return False


def check_program(path, version, leaks):
    faults = []
    headers = run(TOOLS + "objdump", "-p", str(path))
    name = path.name
    if "file format pei-x86-64" not in headers:
        faults.append(f"{name}: not a 64-bit Windows program")
    if "(Windows GUI)" not in headers:
        faults.append(f"{name}: not a GUI program")
    if not re.search(r"Time/Date\s+Thu Jan  1 00:00:00 1970", headers):
        faults.append(f"{name}: carries a link time stamp")
    for mark in ("symbols stripped", "debugging information removed"):
        if mark not in headers:
            faults.append(f"{name}: not stripped ({mark} missing)")
    dlls = [dll.lower() for dll in re.findall(r"DLL Name: (\S+)", headers)]
    if not dlls:
        faults.append(f"{name}: no imports found")
    for dll in dlls:
        if dll not in SYSTEM_DLLS:
            faults.append(f"{name}: imports {dll}, which Windows does not have")
    sections = run(TOOLS + "objdump", "-h", str(path))
    if re.search(r"^\s*\d+\s+\.debug", sections, re.MULTILINE):
        faults.append(f"{name}: has debug sections")

    data = path.read_bytes()
    for leak in leaks:
        if contains_path(data, leak):
            faults.append(f"{name}: contains the path {leak}")

    # windres fails on a program without resources.
    resources = subprocess.run([TOOLS + "windres", "-i", str(path), "-O", "rc"],
                               capture_output=True, text=True).stdout
    faults += [f"{name}: {fault}" for fault in check_version(resources, version)]
    return faults


def check_version(resources, version):
    faults = []
    if "VERSIONINFO" not in resources:
        return ["no version resource"]
    info = resources[resources.find("VERSIONINFO"):]
    for block in ("080404b0", "040904b0"):
        body = re.search(r'BLOCK "' + block + r'"\s*BEGIN(.*?)END', info, re.DOTALL)
        if not body:
            faults.append(f"no string block {block}")
            continue
        values = dict(re.findall(r'VALUE "(\w+)", L?"([^"]*)"', body.group(1)))
        if values.get("ProductName") != "Vantorel":
            faults.append(f"{block}: product name {values.get('ProductName')!r}")
        for key in ("ProductVersion", "FileVersion"):
            if values.get(key) != version:
                faults.append(f"{block}: {key} {values.get(key)!r}, expected {version!r}")
        description = values.get("FileDescription", "")
        chinese = re.search(r"\\x[4-9][0-9a-f]{3}", description)  # escaped CJK characters
        if block == "080404b0" and not chinese:
            faults.append(f"{block}: description {description!r} is not in Chinese")
        if block == "040904b0" and (not description or "\\x" in description):
            faults.append(f"{block}: description {description!r} is not in English")
    if not re.search(r'VALUE "Translation", 0x804, 1200, 0x409, 1200', info):
        faults.append("translation table is not Chinese (0x804) and English (0x409), Unicode")
    return faults


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__.strip().splitlines()[2])
    archive_path, root = pathlib.Path(argv[1]), pathlib.Path(argv[2]).resolve()
    leaks = [str(root)] + [str(pathlib.Path(p).resolve()) for p in argv[3:]]
    guide_bytes = (root / "packaging" / "windows" / GUIDE).read_bytes()
    with zipfile.ZipFile(archive_path) as archive, tempfile.TemporaryDirectory() as unpacked:
        faults, folder = check_entries(archive, guide_bytes)
        if folder is not None:
            for program, version in PROGRAMS.items():
                if folder + program not in archive.namelist():
                    continue
                path = pathlib.Path(unpacked) / program
                path.write_bytes(archive.read(folder + program))
                faults += check_program(path, version, leaks)
    for fault in faults:
        print(f"{archive_path}: {fault}")
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main(sys.argv)
