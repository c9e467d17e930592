#!/usr/bin/env python3
"""Memory of a program and the WebKit processes it starts, from its start until its main window
shows and its pages have had time to load (bench/x11/memory.sh runs it).

    memory.py RUNS SETTLE LABEL CAPTION FOLDER -- COMMAND...

Each run starts COMMAND in a copy of FOLDER with a home folder of its own, reads
/proc/PID/smaps_rollup of the program and of every process below it every 100 ms, and ends the
program SETTLE seconds after a window named CAPTION is visible. Proportional set size (PSS)
shares each page among the processes that map it; unique set size (USS) counts the pages that
only one process maps (its private ones). Prints one table row: medians over the runs.
"""

import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time


def children():
    parent_of = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat") as f:
                line = f.read()
        except OSError:
            continue
        fields = line[line.rindex(")") + 2:].split()
        parent_of[int(name)] = int(fields[1])
    below = {}
    for pid, parent in parent_of.items():
        below.setdefault(parent, []).append(pid)
    return below


def tree(root):
    below = children()
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(below.get(pid, []))
    return found


def rollup(pid):
    values = {}
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                parts = line.split()
                if len(parts) >= 2 and parts[0].endswith(":") and parts[1].isdigit():
                    values[parts[0][:-1]] = int(parts[1])
        with open(f"/proc/{pid}/comm") as f:
            values["name"] = f.read().strip()
    except OSError:
        return None
    return values


def sample(root):
    pss = uss = rss = 0
    web = 0
    processes = 0
    for pid in tree(root):
        values = rollup(pid)
        if values is None:
            continue
        processes += 1
        pss += values.get("Pss", 0)
        uss += values.get("Private_Clean", 0) + values.get("Private_Dirty", 0)
        rss += values.get("Rss", 0)
        if values["name"].startswith("WebKitWebProces"):
            web += 1
    return {"pss": pss, "uss": uss, "rss": rss, "web": web, "processes": processes}


def visible(caption):
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{caption}$"],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0


def one_run(settle, caption, folder, command):
    work = tempfile.mkdtemp(prefix="km-memory-")
    try:
        copy = os.path.join(work, "program")
        shutil.copytree(folder, copy)
        home = os.path.join(work, "home")
        os.mkdir(home)
        environment = dict(os.environ, HOME=home)
        for variable in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
            environment.pop(variable, None)
        start = time.monotonic()
        program = subprocess.Popen(command, cwd=copy, env=environment,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shown_at = None
        peak = {"pss": 0, "uss": 0}
        last = None
        while True:
            now = time.monotonic()
            if program.poll() is not None:
                raise SystemExit(f"{command[0]} ended before its window showed")
            last = sample(program.pid)
            peak = {key: max(peak[key], last[key]) for key in peak}
            if shown_at is None and visible(caption):
                shown_at = now
            if shown_at is not None and now - shown_at >= settle:
                break
            if now - start > 120:
                raise SystemExit(f"no window {caption!r} after 120 s")
            time.sleep(0.1)
        program.send_signal(signal.SIGTERM)
        try:
            program.wait(timeout=15)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()
        return {"shown": shown_at - start, "peak": peak, **last}
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    if len(sys.argv) < 8 or sys.argv[6] != "--":
        raise SystemExit(__doc__.strip().splitlines()[3])
    runs, settle = int(sys.argv[1]), float(sys.argv[2])
    label, caption, folder = sys.argv[3], sys.argv[4], sys.argv[5]
    command = sys.argv[7:]
    results = [one_run(settle, caption, folder, command) for _ in range(runs)]

    def median(get):
        return statistics.median(get(r) for r in results)

    mib = 1024.0
    print(f"| {label} | {median(lambda r: r['web']):.0f} | {median(lambda r: r['processes']):.0f} "
          f"| {median(lambda r: r['pss']) / mib:.0f} MiB | {median(lambda r: r['uss']) / mib:.0f} MiB "
          f"| {median(lambda r: r['rss']) / mib:.0f} MiB "
          f"| {median(lambda r: r['peak']['pss']) / mib:.0f} MiB "
          f"| {median(lambda r: r['shown']):.1f} s | {runs} |", flush=True)


if __name__ == "__main__":
    main()
