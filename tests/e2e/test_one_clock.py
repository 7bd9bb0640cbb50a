"""One clock per settings: a later start with the same settings brings the running clock forward and
ends; another name, or a clock killed before, starts a clock of its own."""

import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time

import harness
import test_alarm_fire as alarms

HANDED_OVER = "a clock with these settings already runs"
LEAD_SECONDS = 20  # from writing the stores to the alarm's second: room for four starts, sanitized too
# A launcher that starts the clock with the hand-over and log-off signals blocked, as some do.
BLOCKING_LAUNCHER = """#!{python}
import os, signal, sys
signal.pthread_sigmask(signal.SIG_BLOCK, {{signal.SIGUSR1, signal.SIGTERM}})
os.execv({binary!r}, sys.argv)
"""


class OneClock(harness.E2ETest):
    def clocks(self):
        return self.x.find_windows(harness.CLOCK_CAPTION)

    def stacked_over(self, upper, lower):
        order = self.x.root_property("_NET_CLIENT_LIST_STACKING") or []
        return upper in order and lower in order and order.index(upper) > order.index(lower)

    def assert_handed_over(self, app):
        self.assertEqual(app.wait_exit(), 0)
        lines = app.stderr_text().splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertIn(HANDED_OVER, lines[0])

    def test_second_start_per_name_hands_over_and_each_alarm_fires_once(self):
        out = tempfile.mkdtemp(prefix="qmbbd-one-clock-")
        self.addCleanup(shutil.rmtree, out, True)
        second = int(time.time()) + LEAD_SECONDS

        def store(marker):
            return alarms.alarm_store(second, [(3, f'"{alarms.HELPER}" "{os.path.join(out, marker)}"', True)])

        first, wid = self.start_clock_window(store("main"))
        settings = harness.store_path(self.config_home)
        written = os.stat(settings).st_mtime_ns
        self.assert_handed_over(self.start_clock())
        self.assertEqual(self.clocks(), [wid])
        self.assertEqual(os.stat(settings).st_mtime_ns, written)

        work = os.path.join(self.config_home, "qm-bbd-work")
        os.symlink(harness.binary_path(), work)
        beside = self.start_clock(store("work"), binary=work)
        harness.wait_until(lambda: len(self.clocks()) == 2, message="a second clock, of its own name")
        self.assert_handed_over(self.start_clock(binary=work))
        self.assertEqual(len(self.clocks()), 2)
        self.assertGreater(second - time.time(), 0.5, "the clocks took too long to start for this alarm")

        harness.wait_until(lambda: alarms.runs(os.path.join(out, "work")), timeout=second - time.time() + 3,
                           message="the alarm's command")
        time.sleep(1.5)  # a second firing would come within the alarm's second
        self.assertEqual(len(alarms.runs(os.path.join(out, "main"))), 1)
        self.assertEqual(len(alarms.runs(os.path.join(out, "work"))), 1)
        self.assertTrue(first.running() and beside.running())

    def test_starts_at_once_end_with_one_clock(self):
        starts = [self.start_clock() for _ in range(3)]
        harness.wait_until(lambda: sum(not app.running() for app in starts) == len(starts) - 1, timeout=20,
                           message="all starts but one to hand over")
        for app in starts:
            if not app.running():
                self.assert_handed_over(app)
        self.x.wait_window(harness.CLOCK_CAPTION)
        self.assertEqual(len(self.clocks()), 1)

    def test_clock_started_with_the_signals_blocked_is_brought_forward_and_ends_on_log_off(self):
        # Named as the program, so that it runs the same settings as a plain start.
        launcher = os.path.join(self.config_home, "launcher", "qm-bbd")
        os.mkdir(os.path.dirname(launcher))
        with open(launcher, "w") as f:
            f.write(BLOCKING_LAUNCHER.format(python=sys.executable, binary=harness.binary_path()))
        os.chmod(launcher, stat.S_IRWXU)
        # Not kept on top: only the hand-over raises it.
        clock = self.start_clock({"AlwaysOnTop_TICKBOX": "0"}, binary=launcher)
        wid = self.x.wait_window(harness.CLOCK_CAPTION)
        with open(f"/proc/{clock.proc.pid}/status") as f:
            self.assertIn("qm-bbd", f.readline())

        known = set(self.x.client_windows())
        self.x.spawn(["xmessage", "-geometry", "+40+40", "over the clock"])
        other = harness.wait_until(
            lambda: next((w for w in self.x.client_windows() if w not in known and self.x.is_viewable(w)), None),
            message="another window")
        self.x.activate(other)
        harness.wait_until(lambda: self.stacked_over(other, wid), message="the other window over the clock")
        self.assert_handed_over(self.start_clock())
        harness.wait_until(lambda: self.stacked_over(wid, other), message="the clock brought forward")

        os.kill(clock.proc.pid, signal.SIGTERM)
        self.assertEqual(clock.wait_exit(), 0)
        self.assertIn("CLOCK-MAIN-Left", clock.read_store())
        self.assertEqual(clock.stderr_text(), "")

    def test_a_start_in_a_sandbox_says_that_the_clock_was_not_brought_forward(self):
        sandbox = ["unshare", "-Urpf", "--kill-child"]
        if shutil.which("unshare") is None or subprocess.run(sandbox + ["true"]).returncode != 0:
            self.skipTest("unshare -Urpf is unavailable here: no PID namespace to start in")
        _, wid = self.start_clock_window()
        env = self.x.env(XDG_CONFIG_HOME=self.config_home, QT_QPA_PLATFORM="xcb")
        second = subprocess.run(sandbox + [harness.binary_path()], env=env, capture_output=True, text=True,
                                timeout=harness.DEFAULT_TIMEOUT * 2)
        self.assertEqual(second.returncode, 0)
        lines = second.stderr.splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertIn(HANDED_OVER, lines[0])
        self.assertIn("it runs in another PID namespace; not brought forward", lines[0])
        self.assertEqual(self.clocks(), [wid])

    def test_clock_killed_leaves_no_claim(self):
        clock, _ = self.start_clock_window()
        os.kill(clock.proc.pid, signal.SIGKILL)
        clock.proc.wait(timeout=harness.DEFAULT_TIMEOUT)
        self.x.wait_no_window(harness.CLOCK_CAPTION)

        after, _ = self.start_clock_window()
        self.assertTrue(after.running())
        self.assertNotIn(HANDED_OVER, after.stderr_text())


if __name__ == "__main__":
    harness.main()
