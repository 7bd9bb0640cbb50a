"""Alarms of the real qm-bbd.exe under Wine: Windows commands start once, the notification opens."""

import os
import shutil
import tempfile
import time

import harness
from harness import CLOCK_CAPTION

NAME = "Tea is ready"
NOTIFICATION_CAPTION = "QM-BBD - V3 - !!! ALARM NOTIFICATION - !!! - " + NAME
# From writing the settings to the alarm's second: room for a warm Wine to start the program.
LEAD_SECONDS = 20


def shown_time(second):
    """The clock's text for a second: a slot's time is compared with it. Wine's default region is the
    US one, whose long time is 12-hour ("h:mm:ss tt")."""
    t = time.localtime(second)
    return f"{t.tm_hour % 12 or 12}:{t.tm_min:02}:{t.tm_sec:02} {'AM' if t.tm_hour < 12 else 'PM'}"


class Alarm(harness.WineTest):
    def setUp(self):
        super().setUp()
        self.out = tempfile.mkdtemp(prefix="qmbbd-wine-alarm-")
        self.addCleanup(shutil.rmtree, self.out, True)

    def command(self, name):
        """A line that cmd.exe runs: it appends one line to a file of the test's folder."""
        return f"cmd /c echo x>> {harness.to_windows_path(os.path.join(self.out, name))}"

    def lines(self, name):
        try:
            with open(os.path.join(self.out, name), encoding="ascii", errors="replace") as f:
                return f.read().split()
        except FileNotFoundError:
            return []

    def test_commands_hidden_and_normal_run_once_and_the_notification_opens(self):
        # A first start in a fresh prefix takes Wine far longer than any later one.
        self.close_clock(self.start_clock())
        second = int(time.time()) + LEAD_SECONDS
        text = shown_time(second)
        settings = {"ENABLE_ALARMS_TICKBOX": "1"}
        for slot, name, hidden in ((2, "hidden", "1"), (5, "normal", "0")):
            settings.update({
                f"ALARM_{slot}_TICKBOX": "1",
                f"ALARM_{slot}_TIME_TEXTBOX": text,
                f"ALARM_{slot}_RUN_COMMAND_TICKBOX": "1",
                f"ALARM_{slot}_RUN_COMMAND_TEXTBOX": self.command(name),
                f"RUN_HIDDEN_{slot}_TICKBOX": hidden,
                f"ALARM_{slot}_DISPLAY_MESSAGE_TICKBOX": "0",
            })
        settings.update({
            "ALARM_1_TICKBOX": "1",
            "ALARM_1_NAME_TEXTBOX": NAME,
            "ALARM_1_TIME_TEXTBOX": text,
            "ALARM_1_DISPLAY_MESSAGE_TICKBOX": "1",
            "ALARM_1_MESSAGE_TEXTBOX": "Second cup",
        })
        clock = self.start_clock(settings)
        self.wine.wait_window(CLOCK_CAPTION)
        self.assertGreater(second - time.time(), 0.5, "the clock took too long to start for this alarm")
        self.assertEqual(self.lines("hidden") + self.lines("normal"), [])

        notification = self.wine.wait_window(NOTIFICATION_CAPTION, timeout=second - time.time() + 10)
        self.assertGreaterEqual(time.time(), second - 0.2, "the notification opened before its second")
        self.assertEqual(notification["outer"][:2], (67, 67))  # 1000, 1000 twips
        harness.wait_until(lambda: self.lines("hidden") and self.lines("normal"), timeout=10,
                           message="both alarm commands to run")
        # Long enough after the second for a repeated start to have shown up.
        harness.wait_until(lambda: time.time() > second + 3, timeout=10, message="the seconds after the alarm")
        self.assertEqual(self.lines("hidden"), ["x"])
        self.assertEqual(self.lines("normal"), ["x"])

        self.wine.close_window(NOTIFICATION_CAPTION)
        self.wine.wait_no_window(NOTIFICATION_CAPTION)
        self.close_clock(clock)
        stored = self.wine.read_settings()
        self.assertEqual(stored.get("ALARM_1-NOTIFICATION-MESSAGE-Left"), "1000")
        self.assertEqual(stored.get("ALARM_1-NOTIFICATION-MESSAGE-Top"), "1000")


if __name__ == "__main__":
    harness.main()
