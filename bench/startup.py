#!/usr/bin/env python3
"""Benchmark: start-up and memory of the real qm-bbd beside a bare Qt Widgets window, in one run.

Usage: bench/startup.py [--binary build-release/app/qm-bbd] [--bare build-release/bench/bare_window]
                        [--runs 10] [--after 5] [--display :0] [--keep FOLDER]
                        [--show FUNCTION ...]

The bare window (bench/bare_window.cpp: one QLabel showing the time, a 1 s QTimer) is the least a
Qt Widgets clock can be. Both programs start in turn, --runs times each, interleaved, each with a
fresh configuration. For every start the benchmark reports the time from exec to the first mapped
top-level window (the window manager's frame, so the window is managed and shown), and --after
seconds after the start the resident (Rss) and written (Private_Dirty) memory from
/proc/PID/smaps_rollup; also the CPU time its threads had used when the frame was mapped, which a busy
machine disturbs less than the wall-clock time. Wall-clock times depend on the load of the machine; so that a busy machine
still gives a fair comparison, each program then starts once under callgrind (when valgrind is
installed) for the instructions it runs from exec to its mapped frame (--keep keeps those dumps for
callgrind_annotate). Every start is a plain fork and exec, as a launcher makes it. Medians are printed
as a Markdown table; the figures are reported, never asserted. Without --display both run on a private
Xvfb + openbox.
"""

import argparse
import glob
import importlib
import os
import shutil
import statistics
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402  (Xvfb + openbox session shared with the e2e tests)
import callgrind  # noqa: E402

run_bench = importlib.import_module("run-bench")
XEvents = run_bench.XEvents  # the map notifications of top-level windows


def memory_kib(pid):
    """Rss and Private_Dirty of the process in KiB."""
    values = {}
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            key, _, value = line.partition(":")
            if key in ("Rss", "Private_Dirty"):
                values[key] = int(value.split()[0])
    return values["Rss"], values["Private_Dirty"]


def one_start(x, events, args, env, after):
    """Starts args; returns (ms from exec to the first mapped frame, Rss KiB, Private_Dirty KiB, ms of CPU
    its threads had used when the frame was mapped)."""
    proc, started, mapped_at = events.start_until_mapped(x, args, env, timeout=20)
    try:
        if mapped_at is None:
            raise RuntimeError(f"{args[0]} showed no window")
        cpu_ms = run_bench.sample(proc.pid)[2] / 1e6
        time.sleep(max(0.0, started + after - time.time()))
        rss, dirty = memory_kib(proc.pid)
    finally:
        harness.stop(proc)
    return (mapped_at - started) * 1000.0, rss, dirty, cpu_ms


def startup_profile(x, events, args, env, tmp):
    """The callgrind profile from exec to the mapped frame, None without valgrind."""
    if not callgrind.available():
        return None
    out_base = os.path.join(tmp, "callgrind-" + os.path.basename(args[0]))
    proc, _, dump = callgrind._start(x, events, args, env, out_base, lambda new: next(iter(new), None))
    harness.stop(proc)
    return callgrind.Profile(dump) if dump else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default=os.path.join(ROOT, "build-release", "app", "qm-bbd"))
    parser.add_argument("--bare", default=os.path.join(ROOT, "build-release", "bench", "bare_window"))
    parser.add_argument("--runs", type=int, default=10, help="starts of each program")
    parser.add_argument("--after", type=float, default=5.0, help="seconds after the start memory is read")
    parser.add_argument("--display", help="use this X display instead of a private Xvfb + openbox")
    parser.add_argument("--keep", help="copy the callgrind dumps into this folder")
    parser.add_argument("--show", action="append", default=[], metavar="FUNCTION",
                        help="also print this function's inclusive instructions in qm-bbd's start (repeatable)")
    opts = parser.parse_args()
    for path, build in ((opts.binary, "qm-bbd"), (opts.bare, "bare_window")):
        if not os.access(path, os.X_OK):
            sys.exit(f"{path} not found: build it first (cmake --build build-release --target {build})")

    tmp = tempfile.mkdtemp(prefix="qmbbd-startup-")
    x = harness.XSession(opts.display)
    events = None
    programs = {"qm-bbd": [opts.binary], "bare Qt window": [opts.bare]}
    results = {name: [] for name in programs}
    try:
        events = XEvents(x.display)
        for run in range(opts.runs):
            print(f"run {run + 1} of {opts.runs} ...", flush=True)
            for name, args in programs.items():
                config = os.path.join(tmp, f"config-{run}-{len(results[name])}-{name.split()[0]}")
                env = x.env(XDG_CONFIG_HOME=config, QT_QPA_PLATFORM="xcb")
                results[name].append(one_start(x, events, args, env, opts.after))
        profiles = {name: startup_profile(x, events, args, x.env(XDG_CONFIG_HOME=os.path.join(
            tmp, "callgrind-config-" + name.split()[0]), QT_QPA_PLATFORM="xcb"), tmp)
            for name, args in programs.items()}
        instructions = {name: profile and profile.total for name, profile in profiles.items()}
    finally:
        if events:
            events.close()
        x.close()
        if opts.keep:
            os.makedirs(opts.keep, exist_ok=True)
            for dump in filter(os.path.isfile, glob.glob(os.path.join(tmp, "callgrind-*"))):
                shutil.copy(dump, opts.keep)
        shutil.rmtree(tmp, ignore_errors=True)

    def median(name, column, scale=1.0):
        return statistics.median(r[column] for r in results[name]) / scale

    where = f"display {opts.display}" if opts.display else "Xvfb + openbox"
    load = ", ".join(f"{v:.1f}" for v in os.getloadavg())
    print(f"\n{opts.runs} starts each, interleaved, medians; {where}, {time.strftime('%Y-%m-%d %H:%M %Z')}, "
          f"{os.cpu_count()} CPUs, load average {load}\n")
    print("| | qm-bbd | bare Qt window | qm-bbd / bare |")
    print("|---|---|---|---|")
    rows = (("start to mapped window (ms)", 0, 1.0, "{:.0f}", "{:.2f}x"),
            ("CPU used by then, all threads (ms)", 3, 1.0, "{:.0f}", "{:.2f}x"),
            (f"Rss {opts.after:.0f} s after start (MiB)", 1, 1024.0, "{:.1f}", "+{:.1f} MiB"),
            (f"Private_Dirty {opts.after:.0f} s after start (MiB)", 2, 1024.0, "{:.1f}", "+{:.1f} MiB"))
    for label, column, scale, form, compare in rows:
        qm, bare = median("qm-bbd", column, scale), median("bare Qt window", column, scale)
        ratio = qm / bare if column in (0, 3) else qm - bare
        print(f"| {label} | {form.format(qm)} | {form.format(bare)} | {compare.format(ratio)} |")
    if all(instructions.values()):
        qm, bare = instructions["qm-bbd"] / 1e6, instructions["bare Qt window"] / 1e6
        print(f"| instructions, exec to mapped frame (millions) | {qm:.1f} | {bare:.1f} | {qm / bare:.2f}x |")
    if opts.show and profiles["qm-bbd"]:
        profile = profiles["qm-bbd"]
        print("\n| function (qm-bbd, exec to mapped frame) | instructions, inclusive (millions) | of the whole |")
        print("|---|---|---|")
        for wanted in opts.show:
            found = profile.find(wanted)
            cost = profile.inclusive[found] if found else 0
            print(f"| {found or wanted + ' (never ran)'} | {cost / 1e6:.3f} | {100.0 * cost / profile.total:.2f} % |")
    spread = ", ".join(f"{r[0]:.0f}" for r in results["qm-bbd"])
    bare_spread = ", ".join(f"{r[0]:.0f}" for r in results["bare Qt window"])
    print(f"\nevery start (ms): qm-bbd {spread}; bare {bare_spread}")


if __name__ == "__main__":
    main()
