"""Many starts at once on a loaded machine, with a window manager too busy to answer in time: every start
shows its clock. Each start has a store of its own (odd sizes, places, colours and scales, as the put
stress test makes them), so that no start hands over to another. The window manager is held still until
every start of a round has waited for its frame in vain and assumed a typical one, while busy processes
take the cores from everyone; then each start's clock must be managed and mapped within 15 s."""

import os
import random
import signal
import subprocess
import sys
import time

import harness
import test_put_stress as put

ROUNDS = int(os.environ.get("QMBBD_START_STRESS_ROUNDS", "8"))
STARTS = 6  # at once, per round
SHOWN_WITHIN = 15.0  # seconds from the start of a round
BUSY = "while True:\n    pass\n"
UNANSWERED = "the window manager did not report its frame"


class StartStress(harness.E2ETest):
    def window_manager(self):
        """The window manager's process (the session's second: after Xvfb)."""
        return self.x.procs[1]

    def busy_cores(self):
        """As many spinning processes as cores, at the lowest priority: the machine stays loaded."""
        busy = [subprocess.Popen([sys.executable, "-c", BUSY], preexec_fn=lambda: os.nice(19))
                for _ in range(os.cpu_count() or 2)]
        for proc in busy:
            self.addCleanup(harness.stop, proc, 1.0)
            self.addCleanup(proc.kill)
        return busy

    def clocks_of(self, apps):
        """The pids of `apps` that have a managed, mapped clock window."""
        pids = {app.proc.pid for app in apps}
        shown = set()
        for wid in self.x.client_windows():
            pid = (self.x.property(wid, "_NET_WM_PID") or [None])[0]
            if pid in pids and self.x.window_name(wid) == harness.CLOCK_CAPTION and self.x.is_viewable(wid):
                shown.add(pid)
        return shown

    def test_every_start_shows_its_clock(self):
        seed = int(os.environ.get("QMBBD_STRESS_SEED", time.time_ns() % 1000000))
        print(f"seed {seed} (QMBBD_STRESS_SEED repeats it), {ROUNDS} rounds of {STARTS}", flush=True)
        rng = random.Random(seed)
        self.busy_cores()
        wm = self.window_manager()
        # Openbox drops what is asked of it while it is still starting: let it settle first.
        time.sleep(2)
        started = 0
        for round_number in range(ROUNDS):
            apps = []
            os.kill(wm.pid, signal.SIGSTOP)
            try:
                for _ in range(STARTS):
                    started += 1
                    config = os.path.join(self.config_home, f"start-{started}")
                    harness.write_store(config, put.store_for(rng), harness.section_of(harness.binary_path()))
                    app = self.x.start_clock(config, env={"QT_SCALE_FACTOR": rng.choice(put.SCALES)})
                    self.apps.append(app)
                    apps.append(app)
                # Until every start has waited for its frame in vain (a busy machine starts slowly), and a
                # little longer.
                try:
                    harness.wait_until(lambda: all(UNANSWERED in app.stderr_text() for app in apps),
                                       timeout=30, interval=0.1, message="every start to give up waiting")
                finally:
                    time.sleep(rng.uniform(0.0, 0.5))
            finally:
                os.kill(wm.pid, signal.SIGCONT)
            round_started = min(app.started for app in apps)
            try:
                harness.wait_until(lambda: len(self.clocks_of(apps)) == len(apps),
                                   timeout=max(1.0, round_started + SHOWN_WITHIN - time.monotonic()),
                                   interval=0.2, message="every clock of the round")
            except AssertionError:
                missing = [app for app in apps if app.proc.pid not in self.clocks_of(apps)]
                self.fail(f"round {round_number + 1}: {len(missing)} of {len(apps)} starts showed no clock "
                          f"within {SHOWN_WITHIN:.0f} s:\n" +
                          "\n".join(f"pid {app.proc.pid} ({'running' if app.running() else 'ended'}): "
                                    f"{app.stderr_text().strip()}" for app in missing))
            for app in apps:
                self.assertTrue(app.running(), app.stderr_text())
                app.kill()
        print(f"{started} starts, every one showed its clock", flush=True)


if __name__ == "__main__":
    harness.main()
