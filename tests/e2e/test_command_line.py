"""Command lines of the real program as people type them: quotes split as the shell splits them, a line
that needs a shell is refused with its fix, and the commands get the environment the clock was given."""

import os
import shutil
import tempfile
import time

import harness
from test_alarm_fire import LEAD_SECONDS, alarm_store


class CommandLine(harness.E2ETest):
    def setUp(self):
        super().setUp()
        self.out = tempfile.mkdtemp(prefix="qmbbd-lines-")
        self.addCleanup(shutil.rmtree, self.out, True)

    def fire(self, commands, env=None):
        """Starts the clock with these (slot, line, hidden) alarms a few seconds ahead; returns the App
        and the alarms' second."""
        second = int(time.time()) + LEAD_SECONDS
        clock = self.start_clock(alarm_store(second, commands), env=env)
        self.x.wait_window(harness.CLOCK_CAPTION)
        self.assertGreater(second - time.time(), 0.5, "the clock took too long to start for this alarm")
        return clock, second

    def test_quotes_split_as_in_the_shell_and_a_line_needing_a_shell_runs_nothing(self):
        spaced = os.path.join(self.out, "a b")
        written = os.path.join(self.out, "f")
        refused = f"touch {self.out}/a1; touch {self.out}/b1"
        clock, second = self.fire([(1, f"touch '{spaced}'", True),
                                   (2, f"sh -c 'echo x > {written}'", False),
                                   (3, refused, True)])

        harness.wait_until(lambda: os.path.exists(spaced) and os.path.exists(written),
                           timeout=second - time.time() + 3, message="the alarm commands to run")
        harness.wait_until(lambda: "alarm 3" in clock.stderr_text(), timeout=3, message="the refusal")
        self.assertEqual(sorted(os.listdir(self.out)), ["a b", "f"])
        with open(written, encoding="ascii") as f:
            self.assertEqual(f.read(), "x\n")
        self.assertEqual(clock.stderr_text(),
                         f"qm-bbd: alarm 3: cannot start \"{refused}\": needs a shell; write: sh -c '{refused}'\n")
        self.assertTrue(clock.running())

    def test_commands_get_the_environment_without_the_clocks_own_settings(self):
        # A Wayland session: the clock sends itself to XWayland, and must keep that to itself.
        dump = os.path.join(self.out, "env")
        line = f"sh -c 'env > {dump}.part && mv {dump}.part {dump}'"
        clock, second = self.fire([(4, line, True)], env={"QT_QPA_PLATFORM": None, "QT_XCB_NO_MITSHM": None,
                                                          "WAYLAND_DISPLAY": "qmbbd-test-wayland",
                                                          "QMBBD_USER_SETTING": "kept"})

        harness.wait_until(lambda: os.path.exists(dump), timeout=second - time.time() + 3,
                           message="the alarm command to write its environment")
        with open(dump, encoding="utf-8") as f:
            names = dict(entry.split("=", 1) for entry in f.read().splitlines() if "=" in entry)
        self.assertEqual([name for name in ("QT_XCB_NO_MITSHM", "QT_QPA_PLATFORM") if name in names], [])
        self.assertEqual(names.get("WAYLAND_DISPLAY"), "qmbbd-test-wayland")
        self.assertEqual(names.get("QMBBD_USER_SETTING"), "kept")
        self.assertEqual(clock.stderr_text(), "")


if __name__ == "__main__":
    harness.main()
