"""Alarms of the real program: commands start at their second, once, hidden or not."""

import os
import shutil
import tempfile
import time

import harness

HELPER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "append_time.sh")
LEAD_SECONDS = 6  # from writing the store to the alarm's second: room for start-up


def alarm_store(second, commands, master="1"):
    """A store with one armed slot per (slot, command line, hidden) at `second`, no notification."""
    store = {"ENABLE_ALARMS_TICKBOX": master}
    text = time.strftime("%H:%M:%S", time.localtime(second))
    for slot, line, hidden in commands:
        store.update({
            f"ALARM_{slot}_TICKBOX": "1",
            f"ALARM_{slot}_TIME_TEXTBOX": text,
            f"ALARM_{slot}_RUN_COMMAND_TICKBOX": "1",
            f"ALARM_{slot}_RUN_COMMAND_TEXTBOX": line,
            f"RUN_HIDDEN_{slot}_TICKBOX": "1" if hidden else "0",
            f"ALARM_{slot}_DISPLAY_MESSAGE_TICKBOX": "0",
        })
    return store


def runs(path):
    """The moments recorded in a helper's file (empty when it never ran)."""
    try:
        with open(path, encoding="ascii") as f:
            return [float(line) for line in f.read().split()]
    except FileNotFoundError:
        return []


class AlarmFire(harness.E2ETest):
    def setUp(self):
        super().setUp()
        # A space in the folder: the command line quotes it, and no shell is there to mangle it.
        self.out = tempfile.mkdtemp(prefix="qmbbd-alarm out-")
        self.addCleanup(shutil.rmtree, self.out, True)

    def line(self, name):
        return f'"{HELPER}" "{os.path.join(self.out, name)}"'

    def start_before(self, second, store):
        """Starts the clock and checks it is up with time to spare before `second`."""
        clock, _ = self.start_clock_window(store)
        spare = second - time.time()
        self.assertGreater(spare, 0.5, "the clock took too long to start for this alarm")
        return clock

    def test_two_slots_one_second_start_their_commands_once_within_that_second(self):
        second = int(time.time()) + LEAD_SECONDS
        store = alarm_store(second, [(2, self.line("hidden"), True), (5, self.line("normal"), False),
                                     (7, "qmbbd-no-such-program --now", True)])
        clock = self.start_before(second, store)

        harness.wait_until(lambda: runs(os.path.join(self.out, "hidden")) and runs(os.path.join(self.out, "normal")),
                           timeout=second - time.time() + 3, message="both alarm commands to run")
        # Long enough after the second for a repeated start to have shown up.
        harness.wait_until(lambda: time.time() > second + 2.5, timeout=10, message="the seconds after the alarm")
        for name in ("hidden", "normal"):
            moments = runs(os.path.join(self.out, name))
            self.assertEqual(len(moments), 1, f"{name} ran {len(moments)} times")
            self.assertGreaterEqual(moments[0], second, f"{name} ran before its second")
            self.assertLess(moments[0], second + 1, f"{name} ran {moments[0] - second:.3f} s after its second")

        # The command that cannot start: one line naming its slot, and the clock runs on.
        lines = [l for l in clock.stderr_text().splitlines() if "alarm" in l or "qmbbd-no-such-program" in l]
        self.assertEqual(len(lines), 1, clock.stderr_text())
        self.assertIn("alarm 7", lines[0])
        self.assertIn("qmbbd-no-such-program", lines[0])
        self.assertTrue(clock.running())

    def test_master_switch_off_starts_nothing(self):
        second = int(time.time()) + LEAD_SECONDS
        store = alarm_store(second, [(1, self.line("hidden"), True), (10, self.line("normal"), False)], master="0")
        clock = self.start_before(second, store)

        harness.wait_until(lambda: time.time() > second + 2, timeout=second - time.time() + 4,
                           message="the alarm's second to pass")
        self.assertEqual(os.listdir(self.out), [])
        self.assertNotIn("alarm", clock.stderr_text())
        self.assertTrue(clock.running())

    def test_script_without_hash_bang_runs_through_sh_at_its_alarm(self):
        # An executable file without "#!" passes the command check; /bin/sh runs it, as the shell would.
        script = os.path.join(self.out, "plain script")
        with open(HELPER, encoding="ascii") as f:
            body = f.read().split("\n", 1)[1]
        with open(script, "w", encoding="ascii") as f:
            f.write(body)
        os.chmod(script, 0o700)
        second = int(time.time()) + LEAD_SECONDS
        line = f'"{script}" "{os.path.join(self.out, "plain")}"'
        clock = self.start_before(second, alarm_store(second, [(4, line, True)]))

        harness.wait_until(lambda: runs(os.path.join(self.out, "plain")), timeout=second - time.time() + 3,
                           message="the script without #! to run")
        harness.wait_until(lambda: time.time() > second + 2.5, timeout=10, message="the seconds after the alarm")
        moments = runs(os.path.join(self.out, "plain"))
        self.assertEqual(len(moments), 1, f"it ran {len(moments)} times")
        self.assertGreaterEqual(moments[0], second, "it ran before its second")
        self.assertNotIn("alarm 4", clock.stderr_text())
        self.assertTrue(clock.running())


if __name__ == "__main__":
    harness.main()
