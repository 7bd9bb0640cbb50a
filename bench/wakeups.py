#!/usr/bin/env python3
"""Benchmark: how often the idle clock's main thread wakes, beside `xclock -update 1`, side by side.

Usage: bench/wakeups.py [--binary build-release/app/qm-bbd] [--seconds 40] [--runs 1] [--dock]
                        [--display :0]

Both programs run at once on a private Xvfb + openbox (or --display); after a few seconds to settle, the
voluntary context switches of each one's main thread (/proc/PID/task/PID/status) are counted over
--seconds: each is one time the thread went to sleep and was woken again, so an idle clock that does
its work in one go a second counts one a second. The clock runs with its stored defaults (always on top,
so the topmost check runs every second). With --dock a dock window stays above both, as a panel does.
Figures are reported, never asserted.
"""

import argparse
import os
import shutil
import statistics
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import harness  # noqa: E402  (Xvfb + openbox session and window helpers shared with the e2e tests)

SETTLE_SECONDS = 5.0


def voluntary_switches(pid):
    """Voluntary context switches of the process's main thread so far."""
    with open(f"/proc/{pid}/task/{pid}/status") as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches:"):
                return int(line.split()[1])
    raise RuntimeError(f"no context switch count for {pid}")


def new_window(x, known, name=None):
    """A managed, mapped window that is not in known (named name, if given)."""
    def found():
        for wid in x.client_windows():
            if wid not in known and x.is_viewable(wid) and (name is None or x.window_name(wid) == name):
                return wid
        return None
    return harness.wait_until(found, timeout=20, message=f"the window {name or ''}")


def add_dock(x):
    """An xclock made a dock, stacked above everything, across the top of the screen."""
    known = set(x.client_windows())
    x.spawn(["xclock", "-geometry", "1280x40+0+0", "-update", "60"])
    dock = new_window(x, known)
    x.make_dock_above(dock)
    return dock


def one_run(x, binary, seconds, dock, tmp):
    """(qm-bbd, xclock) main-thread wake-ups per second over one run of both side by side."""
    config = tempfile.mkdtemp(dir=tmp)
    known = set(x.client_windows())
    clock = x.spawn([binary], env=x.env(XDG_CONFIG_HOME=config, QT_QPA_PLATFORM="xcb"))
    new_window(x, known, harness.CLOCK_CAPTION)
    known = set(x.client_windows())
    xclock = x.spawn(["xclock", "-digital", "-update", "1", "-geometry", "+600+400"])
    new_window(x, known)
    docked = add_dock(x) if dock else None
    try:
        time.sleep(SETTLE_SECONDS)
        before = (voluntary_switches(clock.pid), voluntary_switches(xclock.pid))
        begin = time.monotonic()
        time.sleep(seconds)
        after = (voluntary_switches(clock.pid), voluntary_switches(xclock.pid))
        elapsed = time.monotonic() - begin
    finally:
        harness.stop(clock)
        harness.stop(xclock)
        if docked is not None:
            x.run("wmctrl", "-i", "-c", hex(docked), check=False)
    return tuple((a - b) / elapsed for a, b in zip(after, before))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default=os.path.join(ROOT, "build-release", "app", "qm-bbd"))
    parser.add_argument("--seconds", type=float, default=40.0, help="counted seconds per run")
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--dock", action="store_true", help="a dock window above both")
    parser.add_argument("--display", help="use this X display instead of a private Xvfb + openbox")
    opts = parser.parse_args()
    if not os.access(opts.binary, os.X_OK):
        sys.exit(f"{opts.binary} not found: build it first (./scripts/run builds build-release/)")
    if not shutil.which("xclock"):
        sys.exit("xclock not found (Debian package x11-apps)")

    tmp = tempfile.mkdtemp(prefix="qmbbd-wakeups-")
    x = harness.XSession(opts.display)
    try:
        results = []
        for run in range(opts.runs):
            qm, xc = one_run(x, opts.binary, opts.seconds, opts.dock, tmp)
            print(f"run {run + 1}: qm-bbd {qm:.2f}, xclock {xc:.2f} wake-ups per second of the main thread",
                  flush=True)
            results.append((qm, xc))
        if opts.runs > 1:
            print(f"median of {opts.runs}: qm-bbd {statistics.median(r[0] for r in results):.2f}, "
                  f"xclock {statistics.median(r[1] for r in results):.2f}")
    finally:
        x.close()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
