#!/usr/bin/env python3
"""The release archive check finds a source or build path inside a program only where the path
stands as a name of its own: a checkout at /src is found in "/src/shell/Main.cpp", not in a static
library's own "winpthreads/src/rwlock.c"."""

import importlib.util
import pathlib
import sys

spec = importlib.util.spec_from_file_location(
    "check_archive", pathlib.Path(__file__).with_name("check_archive.py"))
check_archive = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check_archive)

CASES = [
    # data, path, found
    (b"./mingw-w64-libraries/winpthreads/src/rwlock.c\0", "/src", False),
    (b"\0/src/shell/Main.cpp\0", "/src", True),
    (b"/src", "/src", True),
    (b"x\0/srcfoo\0", "/src", False),
    ("\0/src/shell/Main.cpp".encode("utf-16-le"), "/src", True),
    ("winpthreads/src".encode("utf-16-le"), "/src", False),
    (b"\0/work/keymapper/build/apps\0", "/work/keymapper", True),
    (b"C:/work/keymapper\0", "/work/keymapper", True),
    (b"/old/work/keymapper\0", "/work/keymapper", False),
]

failures = 0
for data, path, found in CASES:
    if check_archive.contains_path(data, path) != found:
        print(f"FAIL: {path!r} in {data!r} should be {'found' if found else 'not found'}")
        failures += 1
sys.exit(1 if failures else 0)
