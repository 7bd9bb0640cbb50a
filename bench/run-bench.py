#!/usr/bin/env python3
"""Benchmark: the real qm-bbd beside `xclock -digital -update 1`, one after the other in one run.

Usage: bench/run-bench.py [--binary build-release/app/qm-bbd] [--seconds 30] [--display :0]
                          [--only wall|instructions] [--settle 12] [--count 20]

Without --display both run on a private Xvfb + openbox. For each program it reports the time
from start to its mapped window, wake-ups per second (context switches of all its threads),
CPU %, peak RSS, and the delay from each wall-clock second boundary to the window's repaint
(XDamage events). For qm-bbd it then sets ten alarms, each starting a small command that
records the moment it runs, and reports the delay from each alarm's second to that moment.
Then both run side by side under callgrind for instruction counts (bench/callgrind.py).
The figures are reported, never asserted.
"""

import argparse
import glob
import ctypes
import ctypes.util
import os
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import harness  # noqa: E402  (Xvfb + openbox session and window helpers shared with the e2e tests)
import callgrind  # noqa: E402

SETTLE_SECONDS = 2.0
ALARMS = 10
ALARM_SPACING = 2  # seconds between two alarms

STAMP_C = r"""
#include <stdio.h>
#include <time.h>
int main(int argc, char **argv)
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    if (argc < 2) return 2;
    FILE *f = fopen(argv[1], "w");
    if (!f) return 1;
    fprintf(f, "%lld.%09ld\n", (long long)now.tv_sec, now.tv_nsec);
    return fclose(f) != 0;
}
"""


def lean_start(x, args, env):
    """Starts args on session x the way a desktop's launcher does: fork and exec with nothing run in
    between. harness's spawn runs Python in the child (for a death signal), which forces a full fork
    of this process and delays every exec by tens of milliseconds, diluting the start-up figures. The
    process still gets a session of its own, so that harness.stop ends it; x.close() stops it too."""
    proc = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True)
    x.procs.append(proc)
    return proc


# ---------------------------------------------------------------- X events (Xlib + XDamage via ctypes)


class XEvents:
    """Our own X connection: map notifications of top-level windows and XDamage events."""

    MAP_NOTIFY = 19
    SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
    REPORT_RAW_RECTANGLES = 0

    def __init__(self, display):
        self.xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.xdamage = ctypes.CDLL(ctypes.util.find_library("Xdamage") or "libXdamage.so.1")
        x, d = self.xlib, self.xdamage
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        for name in ("XDefaultRootWindow",):
            getattr(x, name).restype = ctypes.c_ulong
            getattr(x, name).argtypes = [ctypes.c_void_p]
        x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        d.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                            ctypes.POINTER(ctypes.c_int)]
        d.XDamageCreate.restype = ctypes.c_ulong
        d.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        # A window that vanishes under a damage object must not end the benchmark.
        self._on_error = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda *_: 0)
        x.XSetErrorHandler(self._on_error)

        self.dpy = x.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError(f"cannot open display {display}")
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        if not d.XDamageQueryExtension(self.dpy, ctypes.byref(event_base), ctypes.byref(error_base)):
            raise RuntimeError("the X server has no DAMAGE extension")
        self.damage_notify = event_base.value
        x.XSelectInput(self.dpy, x.XDefaultRootWindow(self.dpy), self.SUBSTRUCTURE_NOTIFY_MASK)
        x.XFlush(self.dpy)
        self.fd = x.XConnectionNumber(self.dpy)
        self._event = (ctypes.c_long * 24)()

    def track_damage(self, window):
        """Reports every damage of window from now on."""
        self.xdamage.XDamageCreate(self.dpy, window, self.REPORT_RAW_RECTANGLES)
        self.xlib.XFlush(self.dpy)

    def events(self, timeout):
        """Waits up to timeout seconds; returns [(kind, window, wall time)] with kind 'map' or 'damage'."""
        got = []
        if not self.xlib.XPending(self.dpy):
            ready, _, _ = select.select([self.fd], [], [], max(0.0, timeout))
            if not ready:
                return got
        while self.xlib.XPending(self.dpy):
            self.xlib.XNextEvent(self.dpy, self._event)
            stamp = time.time()
            kind = self._event[0] & 0xFFFFFFFF
            if kind == self.MAP_NOTIFY:
                got.append(("map", self._event[5], stamp))
            elif kind == self.damage_notify:
                got.append(("damage", self._event[4], stamp))
        return got

    def start_until_mapped(self, x, args, env, timeout):
        """Starts args in session x as a launcher does (lean_start); returns (process, wall time of the
        start, wall time of the first map of a top-level frame after it, or None when none came within
        timeout seconds)."""
        self.events(0)  # drop anything queued before the start
        started = time.time()
        proc = lean_start(x, args, env)
        deadline = started + timeout
        while time.time() < deadline:
            for kind, _, stamp in self.events(deadline - time.time()):
                if kind == "map":
                    return proc, started, stamp
        return proc, started, None

    def close(self):
        """Closes the connection."""
        self.xlib.XCloseDisplay(self.dpy)


# ---------------------------------------------------------------- /proc sampling


def _threads(pid):
    try:
        return os.listdir(f"/proc/{pid}/task")
    except FileNotFoundError:
        return []


def _status_fields(path, *names):
    values = {}
    try:
        with open(path) as f:
            for line in f:
                key, _, value = line.partition(":")
                if key in names:
                    values[key] = int(value.split()[0])
    except FileNotFoundError:
        pass
    return values


def sample(pid):
    """(context switches of all threads, of the main thread, CPU ns of all threads) now."""
    switches = main_switches = cpu_ns = 0
    for tid in _threads(pid):
        fields = _status_fields(f"/proc/{pid}/task/{tid}/status",
                                "voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")
        count = sum(fields.values())
        switches += count
        if tid == str(pid):
            main_switches = count
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                cpu_ns += int(f.read().split()[0])
        except (FileNotFoundError, ValueError, IndexError):
            pass
    return switches, main_switches, cpu_ns


def peak_rss_kib(pid):
    """VmHWM of the process in KiB."""
    return _status_fields(f"/proc/{pid}/status", "VmHWM").get("VmHWM", 0)


# ---------------------------------------------------------------- one program


def percentile(values, fraction):
    """Nearest-rank percentile of a non-empty list."""
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, max(0, round(fraction * len(ordered) + 0.5) - 1))]


def measure(x, events, args, env, find_window, seconds, extra_seconds=0.0, on_idle_done=None):
    """Starts args, measures it for seconds (idle), keeps it running extra_seconds more; returns a dict."""
    known = set(x.client_windows())
    proc, started, mapped_at = events.start_until_mapped(x, args, env, timeout=20)
    if mapped_at is None:
        harness.stop(proc)
        raise RuntimeError(f"{args[0]} showed no window")
    window = harness.wait_until(lambda: find_window(set(x.client_windows()) - known), timeout=10,
                                message=f"the window of {args[0]}")
    events.track_damage(window)

    # Skip the start-up paints; then one sample per second: the first repaint in it.
    end_settle = time.time() + SETTLE_SECONDS
    while time.time() < end_settle:
        events.events(end_settle - time.time())
    before, begin = sample(proc.pid), time.time()
    delays, seen_seconds = [], set()
    end = begin + seconds
    while time.time() < end:
        for kind, _, stamp in events.events(end - time.time()):
            second = int(stamp)
            if kind == "damage" and second not in seen_seconds:
                seen_seconds.add(second)
                delays.append((stamp - second) * 1000.0)
    after, finish = sample(proc.pid), time.time()
    elapsed = finish - begin
    result = {
        "start_ms": (mapped_at - started) * 1000.0,
        "wakeups": (after[0] - before[0]) / elapsed,
        "main_wakeups": (after[1] - before[1]) / elapsed,
        "cpu_percent": (after[2] - before[2]) / 1e9 / elapsed * 100.0,
        "peak_rss_mib": peak_rss_kib(proc.pid) / 1024.0,
        "repaint_ms": delays,
    }
    if on_idle_done:
        result.update(on_idle_done())
    harness.stop(proc)
    return result


# ---------------------------------------------------------------- alarms


def build_stamp(tmp):
    """Compiles the tiny command that records when it starts (static when possible)."""
    source = os.path.join(tmp, "stamp.c")
    binary = os.path.join(tmp, "stamp")
    with open(source, "w") as f:
        f.write(STAMP_C)
    for flags in (["-O2", "-static"], ["-O2"]):
        if subprocess.run(["cc", *flags, "-o", binary, source], capture_output=True).returncode == 0:
            return binary
    return None


def alarm_store(stamp, tmp, first_second):
    """A store with ten armed alarms, one per ALARM_SPACING seconds from first_second, alternately hidden."""
    store = {"ENABLE_ALARMS_TICKBOX": "1"}
    plan = []
    for n in range(1, ALARMS + 1):
        second = first_second + (n - 1) * ALARM_SPACING
        out = os.path.join(tmp, f"alarm-{n}.stamp")
        store.update({
            f"ALARM_{n}_TICKBOX": "1",
            f"ALARM_{n}_TIME_TEXTBOX": time.strftime("%H:%M:%S", time.localtime(second)),
            f"ALARM_{n}_RUN_COMMAND_TICKBOX": "1",
            f"ALARM_{n}_RUN_COMMAND_TEXTBOX": f'"{stamp}" "{out}"',
            f"RUN_HIDDEN_{n}_TICKBOX": str(n % 2),
            f"ALARM_{n}_DISPLAY_MESSAGE_TICKBOX": "0",
        })
        plan.append((second, out))
    return store, plan


def collect_alarms(plan):
    """Waits for the last alarm's second (+1 s) and returns the delays in ms of the commands that ran."""
    wait = plan[-1][0] + 1.5 - time.time()
    if wait > 0:
        time.sleep(wait)
    delays = []
    for second, out in plan:
        try:
            with open(out) as f:
                delays.append((float(f.read().strip()) - second) * 1000.0)
        except (FileNotFoundError, ValueError):
            pass
    return {"alarm_ms": delays, "alarms_set": len(plan)}


# ---------------------------------------------------------------- report


def _stats(values, digits=2):
    if not values:
        return "n/a"
    return " / ".join(f"{v:.{digits}f}" for v in (statistics.median(values), percentile(values, 0.99),
                                                   max(values)))


def report(qm, xc, seconds, where):
    """Prints the side-by-side table (Markdown)."""
    alarm = qm.get("alarm_ms", [])
    alarm_text = "n/a (no command ran)"
    if alarm:
        alarm_text = (f"{statistics.median(alarm):.2f} / {max(alarm):.2f} "
                      f"({len(alarm)} of {qm['alarms_set']} ran)")
    rows = [
        ("start to mapped window (ms)", f"{qm['start_ms']:.0f}", f"{xc['start_ms']:.0f}", "≤ 250"),
        ("wake-ups per second, all threads", f"{qm['wakeups']:.2f}", f"{xc['wakeups']:.2f}", "≤ 1.5"),
        ("wake-ups per second, main thread", f"{qm['main_wakeups']:.2f}", f"{xc['main_wakeups']:.2f}", ""),
        ("CPU (% of one core)", f"{qm['cpu_percent']:.3f}", f"{xc['cpu_percent']:.3f}", "< 0.05"),
        ("peak RSS (MiB)", f"{qm['peak_rss_mib']:.1f}", f"{xc['peak_rss_mib']:.1f}", "≤ 30"),
        ("repaint after the second, median / p99 / max (ms)", _stats(qm["repaint_ms"]),
         _stats(xc["repaint_ms"]), "≤ 2 / ≤ 10"),
        ("repaints sampled", str(len(qm["repaint_ms"])), str(len(xc["repaint_ms"])), ""),
        ("alarm command start after its second, median / max (ms)", alarm_text, "-", "≤ 5"),
    ]
    load = ", ".join(f"{v:.1f}" for v in os.getloadavg())
    print(f"\n{seconds:.0f} s idle each, {where}, {time.strftime('%Y-%m-%d %H:%M %Z')}, "
          f"{os.cpu_count()} CPUs, load average {load}\n")
    print("| | qm-bbd | xclock -digital -update 1 | target for qm-bbd |")
    print("|---|---|---|---|")
    for row in rows:
        print("| " + " | ".join(row) + " |")


def wall_clock(x, events, opts, tmp, where):
    """qm-bbd, then xclock, each alone: the wall-clock table."""
    stamp = build_stamp(tmp)
    config = os.path.join(tmp, "config")
    first_alarm = int(time.time()) + int(opts.seconds + SETTLE_SECONDS) + 8
    plan = []
    if stamp:
        store, plan = alarm_store(stamp, tmp, first_alarm)
        harness.write_store(config, store)
    print(f"qm-bbd: {opts.seconds:.0f} s idle, then {len(plan)} alarms ...", flush=True)
    qm = measure(x, events, [opts.binary],
                 x.env(XDG_CONFIG_HOME=config, QT_QPA_PLATFORM="xcb"),
                 lambda new: next((w for w in new if x.window_name(w) == harness.CLOCK_CAPTION), None),
                 opts.seconds, on_idle_done=(lambda: collect_alarms(plan)) if plan else None)

    print(f"xclock: {opts.seconds:.0f} s idle ...", flush=True)
    xc = measure(x, events, ["xclock", "-digital", "-update", "1"], x.env(),
                 lambda new: next(iter(new), None), opts.seconds)
    report(qm, xc, opts.seconds, where)


SCALES = ("1", "1.25", "1.5", "2")  # QT_SCALE_FACTOR of the qm-bbd counted beside xclock


def instructions(x, events, opts, tmp):
    """qm-bbd at each scale beside xclock, both under callgrind: instruction counts. One scale at a time:
    copies side by side would each take the top from the others every second and count the others'
    restacking too."""
    if not callgrind.available():
        print("\ncallgrind not found (Debian package valgrind): no instruction counts")
        return
    results, pairs = {}, []
    for scale in SCALES:
        label, other = f"qm-bbd {float(scale) * 100:g} %", f"xclock beside {float(scale) * 100:g} %"
        print(f"callgrind: {label} and xclock, {opts.settle:.0f} s settling, {opts.count:.0f} s counted ...",
              flush=True)
        config = os.path.join(tmp, f"callgrind-config-{scale}")
        results.update(callgrind.measure(x, events, [
            (label, [opts.binary], x.env(XDG_CONFIG_HOME=config, QT_QPA_PLATFORM="xcb", QT_SCALE_FACTOR=scale),
             lambda new: next((w for w in new if x.window_name(w) == harness.CLOCK_CAPTION), None)),
            (other, ["xclock", "-digital", "-update", "1"], x.env(), lambda new: next(iter(new), None)),
        ], tmp, opts.settle, opts.count))
        pairs.append((label, other))
    callgrind.report(results, pairs)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default=os.path.join(ROOT, "build-release", "app", "qm-bbd"))
    parser.add_argument("--seconds", type=float, default=30.0, help="idle measurement per program")
    parser.add_argument("--display", help="use this X display instead of a private Xvfb + openbox")
    parser.add_argument("--only", choices=("wall", "instructions"), help="run one of the two parts")
    parser.add_argument("--settle", type=float, default=callgrind.SETTLE_SECONDS,
                        help="seconds under callgrind before counting")
    parser.add_argument("--count", type=float, default=callgrind.COUNT_SECONDS, help="seconds counted under callgrind")
    parser.add_argument("--keep", metavar="FOLDER",
                        help="keep the callgrind dumps in this folder (for callgrind_annotate)")
    opts = parser.parse_args()
    if not os.access(opts.binary, os.X_OK):
        sys.exit(f"{opts.binary} not found: build it first (./scripts/run builds build-release/)")
    if not shutil.which("xclock"):
        sys.exit("xclock not found (Debian package x11-apps)")

    tmp = tempfile.mkdtemp(prefix="qmbbd-bench-")
    x = harness.XSession(opts.display)
    events = None
    try:
        events = XEvents(x.display)
        where = f"display {opts.display}" if opts.display else "Xvfb + openbox"

        if opts.only != "instructions":
            wall_clock(x, events, opts, tmp, where)
        if opts.only != "wall":
            instructions(x, events, opts, tmp)
    finally:
        if events:
            events.close()
        x.close()
        if opts.keep:
            os.makedirs(opts.keep, exist_ok=True)
            for dump in glob.glob(os.path.join(tmp, "callgrind-*.*")):
                if os.path.isfile(dump):  # not the settings folders beside the dumps
                    shutil.copy(dump, opts.keep)
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
