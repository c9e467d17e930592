#!/usr/bin/env python3
"""Writes a zip archive whose bytes depend only on the files packed and SOURCE_DATE_EPOCH.

usage: make-zip.py ARCHIVE FOLDER FILE...

Every FILE goes into FOLDER/ inside the archive, under its own name, in the order given. Each
entry carries the time SOURCE_DATE_EPOCH (UTC), fixed Unix modes (programs 755, other files 644)
and no extra fields; names outside ASCII are stored as UTF-8 and flagged so, which the Windows
Explorer, 7-Zip and WinRAR all read.
"""

import os
import sys
import time
import zipfile

DOS_EPOCH = 315532800  # 1980-01-01 00:00:00 UTC, the earliest time a zip entry can carry


def entry_time():
    epoch = max(int(os.environ["SOURCE_DATE_EPOCH"]), DOS_EPOCH)
    return time.gmtime(epoch)[:6]


def entry(name, mode, when):
    info = zipfile.ZipInfo(name, date_time=when)
    info.create_system = 3  # Unix, so that the modes below mean what they say
    info.external_attr = mode << 16
    if name.endswith("/"):
        info.external_attr |= 0x10  # the MS-DOS directory flag
    else:
        info.compress_type = zipfile.ZIP_DEFLATED
    return info


def main(argv):
    if len(argv) < 4:
        sys.exit(__doc__.strip().splitlines()[2])
    archive, folder, files = argv[1], argv[2].strip("/"), argv[3:]
    when = entry_time()
    partial = archive + ".partial"
    with zipfile.ZipFile(partial, "w", compresslevel=9) as out:
        out.writestr(entry(folder + "/", 0o40755, when), b"")
        for path in files:
            name = os.path.basename(path)
            mode = 0o100755 if name.endswith(".exe") else 0o100644
            with open(path, "rb") as source:
                out.writestr(entry(folder + "/" + name, mode, when), source.read())
    os.replace(partial, archive)


if __name__ == "__main__":
    main(sys.argv)
