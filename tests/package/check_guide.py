#!/usr/bin/env python3
"""Checks the player's guide: that Notepad on any Windows shows it (or, with --linux, that it
is a Linux text file), and that it says what the programs show.

usage: check_guide.py [--linux] GUIDE SOURCE_ROOT

- It starts with the UTF-8 byte-order mark and is valid UTF-8, so Notepad never guesses the
  encoding; every character also exists in GBK, so it could be saved as ANSI on a Chinese
  Windows without loss. The Linux guide is UTF-8 without the mark, as Linux text is.
- Every line ends in CR LF; no CR or LF stands alone (LF alone in the Linux guide).
- Every text the guide quotes from a window in 「」 brackets is a whole string of the programs'
  sources (a menu caption without its "&C " access key), so a renamed button or menu item
  cannot leave the guide behind.
- It names every registry key under HKEY_CURRENT_USER that the Windows backend writes; the
  Linux guide names the folders the Linux programs keep their settings and browser data in.
"""

import pathlib
import re
import sys

BOM = b"\xef\xbb\xbf"
# Folders that hold no program code; every other top-level folder may hold a window's texts.
NOT_PROGRAM = {"tests", "bench", "tools", "packaging", "build", "dist", "cmake"}


def program_texts(root):
    texts = []
    folders = [p for p in sorted(root.iterdir()) if p.is_dir() and not p.name.startswith(".")]
    for folder in (f for f in folders if f.name not in NOT_PROGRAM):
        for path in sorted(folder.rglob("*")):
            if path.suffix in (".cpp", ".h"):
                texts.append(path.read_text(encoding="utf-8"))
    return "\n".join(texts)


def window_texts(sources):
    texts = set()
    for literal in re.findall(r'"((?:[^"\\\n]|\\.)*)"', sources):
        texts.add(literal)
        texts.add(re.sub(r"^&\w ", "", literal))
    return texts


def registry_keys_of_program(sources):
    found = re.findall(r'L"(Software\\\\[^"]*)"', sources)
    return sorted({key.replace("\\\\", "\\") for key in found})


# What the Linux guide must tell: where the installed programs keep their files, and the
# portable copy's folder of browser data.
LINUX_FOLDERS = ("~/.config/keymapper/", "~/.local/share/keymapper/", "~/.cache/keymapper/",
                 "browser-data")


def check(guide_path, root, linux=False):
    faults = []
    data = guide_path.read_bytes()
    if linux and data.startswith(BOM):
        faults.append("starts with a byte-order mark, which Linux tools show as text")
    if not linux and not data.startswith(BOM):
        faults.append("does not start with the UTF-8 byte-order mark")
    try:
        text = data[0 if linux else len(BOM):].decode("utf-8")
    except UnicodeDecodeError as error:
        return [f"is not valid UTF-8: {error}"]
    end = "\n" if linux else "\r\n"
    for number, line in enumerate(text.split(end), start=1):
        if "\r" in line or "\n" in line:
            faults.append(f"line {number}: a CR or LF that is not part of {end!r}")
        try:
            line.encode("gbk")
        except UnicodeEncodeError as error:
            faults.append(f"line {number}: {line[error.start]!r} has no GBK form")
    if not text.endswith(end):
        faults.append(f"the last line has no {end!r}")

    sources = program_texts(root)
    quoted = re.findall(r"「([^」]+)」", text)
    if not quoted:
        faults.append("quotes no window text at all")
    shown = window_texts(sources)
    for caption in dict.fromkeys(quoted):
        if caption not in shown:
            faults.append(f"quotes 「{caption}」, which no window of the programs shows")

    if linux:
        for folder in LINUX_FOLDERS:
            if folder not in text:
                faults.append(f"does not name {folder}")
        return faults

    program_keys = registry_keys_of_program(sources)
    if not any(key.endswith("FEATURE_BROWSER_EMULATION") for key in program_keys):
        faults.append("the programs' sources name no FEATURE_BROWSER_EMULATION key")
    for key in program_keys:
        if "HKEY_CURRENT_USER\\" + key not in text:
            faults.append(f"does not name the key the program writes: HKEY_CURRENT_USER\\{key}")
    return faults


def main(argv):
    linux = len(argv) > 1 and argv[1] == "--linux"
    if linux:
        argv = argv[:1] + argv[2:]
    if len(argv) != 3:
        sys.exit(__doc__.strip().splitlines()[3])
    faults = check(pathlib.Path(argv[1]), pathlib.Path(argv[2]), linux)
    for fault in faults:
        print(f"{argv[1]}: {fault}")
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main(sys.argv)
