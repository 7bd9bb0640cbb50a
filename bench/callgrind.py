"""Instruction counts of qm-bbd and xclock under callgrind, both running side by side in one run.

Each program starts under `valgrind --tool=callgrind`; the moment its window frame is mapped its
counters are dumped (start-up instructions from exec to the mapped frame). Both then idle for a
settling time; the counters of both are zeroed with `callgrind_control -z`, both run for the
counted time, and `callgrind_control -d` dumps them. Instructions per displayed second are the
dumped instructions over the seconds in which the program's window was repainted (XDamage).
"""

import glob
import os
import re
import shutil
import subprocess
import time

import harness  # tests/e2e, put on sys.path by run-bench.py

SETTLE_SECONDS = 12.0
COUNT_SECONDS = 60.0  # a whole minute: each second's digits, and one new minute, once
TICK_FUNCTION = "qmbbd::ClockWindow::showTime()"

_NAMED = re.compile(r"^\((\d+)\)(?: (.*))?$")
_RECURSION = re.compile(r"'\d+$")  # callgrind's mark of a recursion level; all levels count as one


# ---------------------------------------------------------------- reading a callgrind dump


class Profile:
    """Instructions of one dump: the total, each function's inclusive count and the call graph."""

    def __init__(self, path):
        self_cost, edges = {}, {}  # edges: (caller, callee) -> inclusive instructions of those calls
        self.total = 0
        positions = 1
        names = {}
        function = callee = None
        pending_call = False
        with open(path, errors="replace") as f:
            for line in f:
                head = line[:1]
                if head.isdigit() or (head and head in "+-*"):
                    fields = line.split()
                    cost = int(fields[positions]) if len(fields) > positions else 0
                    if pending_call:
                        edges[(function, callee)] = edges.get((function, callee), 0) + cost
                        pending_call = False
                    else:
                        self_cost[function] = self_cost.get(function, 0) + cost
                        self.total += cost
                elif line.startswith("positions:"):
                    positions = len(line.split()[1:])
                elif line.startswith("fn="):
                    function = _name(line[3:].strip(), names)
                elif line.startswith("cfn="):
                    callee = _name(line[4:].strip(), names)
                elif line.startswith("calls="):
                    pending_call = True
        inclusive = dict(self_cost)
        for (caller, other), cost in edges.items():
            if other != caller:
                inclusive[caller] = inclusive.get(caller, 0) + cost
        # callgrind names a call made while the function is already running f'2: the outermost
        # level's inclusive count holds the inner ones.
        self.inclusive = {}
        for name, cost in sorted(inclusive.items(), key=lambda item: _level(item[0])):
            self.inclusive.setdefault(_RECURSION.sub("", name), cost)
        self.callees, self.callers = {}, {}
        for caller, other in edges:
            caller, other = _RECURSION.sub("", caller), _RECURSION.sub("", other)
            if caller != other:
                self.callees.setdefault(caller, set()).add(other)
                self.callers.setdefault(other, set()).add(caller)

    def find(self, name):
        """The function called name (or whose name starts with it), None if it never ran."""
        if name in self.inclusive:
            return name
        return next((f for f in self.inclusive if f.startswith(name)), None)

    def in_tick(self, root):
        """Functions that root calls, directly or not, with all their inclusive instructions; the
        frames that lead to root (event dispatch, signal activation) are left out."""
        above = _reach(root, self.callers)
        below = _reach(root, self.callees)
        return {f: self.inclusive[f] for f in below - above - {root}}


def _name(text, names):
    match = _NAMED.match(text)
    if not match:
        return text
    if match.group(2) is not None:
        names[match.group(1)] = match.group(2)
    return names.get(match.group(1), text)


def _level(name):
    match = _RECURSION.search(name)
    return int(match.group(0)[1:]) if match else 1


def _reach(start, graph):
    seen, todo = set(), [start]
    while todo:
        for other in graph.get(todo.pop(), ()):
            if other not in seen:
                seen.add(other)
                todo.append(other)
    return seen


# ---------------------------------------------------------------- running under callgrind


def _control(option, pid):
    subprocess.run(["callgrind_control", option, str(pid)], capture_output=True, timeout=120)


def _latest_dump(out_base, pid, after=()):
    dumps = [p for p in glob.glob(f"{out_base}.{pid}.*") if p not in after]
    return max(dumps, key=os.path.getmtime) if dumps else None


def _start(x, events, args, env, out_base, find_window):
    """Starts args under callgrind; dumps at its mapped frame. Returns (proc, window, start-up dump)."""
    known = set(x.client_windows())
    command = ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out_base}.%p",
               "--compress-pos=no", *args]
    proc, _, mapped_at = events.start_until_mapped(x, command, env, timeout=180)
    if mapped_at is None:
        raise RuntimeError(f"{args[0]} showed no window under callgrind")
    _control("-d", proc.pid)
    window = harness.wait_until(lambda: find_window(set(x.client_windows()) - known), timeout=60,
                                message=f"the window of {args[0]}")
    return proc, window, _latest_dump(out_base, proc.pid)


def measure(x, events, programs, tmp, settle=SETTLE_SECONDS, count=COUNT_SECONDS):
    """programs: [(label, args, env, find_window)]. Returns {label: figures} for all, run side by side."""
    running = []
    for label, args, env, find_window in programs:
        # Valgrind expands % in the file name; labels such as "qm-bbd 150 %" become file-safe.
        out_base = os.path.join(tmp, "callgrind-" + re.sub(r"[^\w.-]", "-", label))
        proc, window, startup = _start(x, events, args, env, out_base, find_window)
        running.append((label, proc, window, out_base, startup))

    end_settle = time.time() + settle
    while time.time() < end_settle:
        events.events(end_settle - time.time())
    for _, _, window, _, _ in running:
        events.track_damage(window)
    for _, proc, _, _, _ in running:
        _control("-z", proc.pid)
    begin = time.time()
    seconds = {window: set() for _, _, window, _, _ in running}
    end = begin + count
    while time.time() < end:
        for kind, window, stamp in events.events(end - time.time()):
            if kind == "damage" and window in seconds:
                seconds[window].add(int(stamp))
    results = {}
    for label, proc, window, out_base, startup in running:
        _control("-d", proc.pid)
        idle = _latest_dump(out_base, proc.pid)
        results[label] = {"startup": Profile(startup) if startup else None,
                          "idle": Profile(idle) if idle and idle != startup else None,
                          "displayed": len(seconds[window]), "settle": settle, "count": count}
    for _, proc, _, _, _ in running:
        harness.stop(proc)
    return results


def _per_second(result):
    idle = result["idle"]
    return idle.total / result["displayed"] if idle and result["displayed"] else None


def report(results, pairs):
    """Prints instructions per displayed second of each qm-bbd beside the other program's of the same run
    (pairs: [(qm-bbd label, other label)]), their ratio, start-up, and each tick's top five."""

    def count(value):
        return f"{value:,.0f}" if value is not None else "n/a"

    def startup(result):
        return count(result["startup"].total if result["startup"] else None)

    first = results[pairs[0][0]]
    print(f"\ncallgrind, side by side: {first['settle']:.0f} s settled, {first['count']:.0f} s counted\n")
    print("| | qm-bbd per displayed second | xclock per displayed second | ratio | seconds displayed "
          "(qm-bbd / xclock) | start-up, exec to mapped frame (qm-bbd / xclock) |")
    print("|---|---|---|---|---|---|")
    for label, other_label in pairs:
        qm, other = results[label], results[other_label]
        qm_rate, other_rate = _per_second(qm), _per_second(other)
        ratio = f"{qm_rate / other_rate:.2f}" if qm_rate and other_rate else "n/a"
        print(f"| {label} | {count(qm_rate)} | {count(other_rate)} | {ratio} | {qm['displayed']} / "
              f"{other['displayed']} | {startup(qm)} / {startup(other)} |")
    for label, _ in pairs:
        _tick_report(results[label], label)


def _tick_report(qm, label):
    idle = qm["idle"]
    tick = idle.find(TICK_FUNCTION) if idle else None
    if not tick or not qm["displayed"]:
        print(f"\n{label}: {TICK_FUNCTION} did not run in the counted time")
        return
    seconds = qm["displayed"]
    print(f"\nA {label} tick: `{tick}` {idle.inclusive[tick] / seconds:,.0f} instructions per displayed "
          f"second ({idle.inclusive[tick] / idle.total:.0%} of all). The five largest inclusive costs of what it "
          f"calls (all of a function's instructions in the counted time; the dispatch frames above it left out):\n")
    print("| function | instructions per second | share of the tick |")
    print("|---|---|---|")
    inside = idle.in_tick(tick)
    for name, cost in sorted(inside.items(), key=lambda item: -item[1])[:5]:
        print(f"| `{name}` | {cost / seconds:,.0f} | {cost / idle.inclusive[tick]:.0%} |")


def available():
    """True when valgrind and callgrind_control are installed."""
    return bool(shutil.which("valgrind") and shutil.which("callgrind_control"))
