"""A program that stops responding in front of the real qm-bbd.exe under Wine stops nothing of the clock: its
face changes every second through the hang and an alarm inside the hang fires on time."""

import os
import tempfile
import time

import harness
from harness import CLOCK_CAPTION
from test_alarm import shown_time
from test_face import CLOCK_AWAY, label_pixels

NAME = "Inside the hang"
NOTIFICATION_CAPTION = "QM-BBD - V3 - !!! ALARM NOTIFICATION - !!! - " + NAME
# Watched from the hang's second second on, for most of its length.
HANG_SECONDS = 20
WATCHED_SECONDS = 18.5
LEAST_CHANGES = 16
# Longer than the scheduler's catch-up of missed seconds: a clock held up for the whole hang misses the alarm.
LONG_HANG_SECONDS = 90


class Hang(harness.WineTest):
    def hang(self, seconds, *kind):
        """Starts winprobe's window that takes the foreground, then stops reading its messages; returns the
        moment its hang began (by the host's clock) once the probe says so."""
        out = tempfile.NamedTemporaryFile(prefix="qmbbd-hang-")
        self.addCleanup(out.close)
        self.wine.spawn(self.wine.probe_exe, "hang", str(seconds), *kind, stdout=out)

        def said():
            with open(out.name, encoding="ascii", errors="replace") as f:
                return f.readline().split()
        words = harness.wait_until(lambda: (w := said()) and w, timeout=30, message="the probe to hang")
        began = time.time()
        self.assertEqual(words, ["hanging", "1" if kind else "0", "1"],
                         "the probe window could not take the foreground (as asked topmost or not)")
        return began

    def test_the_face_ticks_through_a_hung_foreground_window(self):
        self.start_clock(CLOCK_AWAY)
        self.wine.wait_window(CLOCK_CAPTION)
        x, y, _, _ = self.wine.window(CLOCK_CAPTION)["client"]
        for name, kind in (("plain", ()), ("topmost", ("topmost",))):
            with self.subTest(name):
                began = self.hang(HANG_SECONDS, *kind)
                harness.wait_until(lambda: time.time() >= began + 1, timeout=2, message="the hang's first second")
                seen = [label_pixels(self.x, x, y)]
                changes = 0
                while time.time() < began + 1 + WATCHED_SECONDS:
                    now = label_pixels(self.x, x, y)
                    changes += now != seen[-1]
                    seen.append(now)
                self.assertGreaterEqual(changes, LEAST_CHANGES, f"face changes in {WATCHED_SECONDS} s of the hang")
                # The next case starts once this probe is no longer in the way.
                harness.wait_until(lambda: time.time() > began + HANG_SECONDS + 1, timeout=HANG_SECONDS,
                                   message="the hang to end")

    def test_an_alarm_inside_a_long_hang_fires_on_time(self):
        # A first start in a fresh prefix takes Wine far longer than any later one.
        self.close_clock(self.start_clock())
        second = int(time.time()) + 60
        self.start_clock(dict(CLOCK_AWAY, ENABLE_ALARMS_TICKBOX="1", ALARM_1_TICKBOX="1", ALARM_1_NAME_TEXTBOX=NAME,
                              ALARM_1_TIME_TEXTBOX=shown_time(second), ALARM_1_DISPLAY_MESSAGE_TICKBOX="1",
                              ALARM_1_MESSAGE_AUTO_CLOSE_TICKBOX="0"))
        self.wine.wait_window(CLOCK_CAPTION)
        began = self.hang(LONG_HANG_SECONDS, "topmost")
        self.assertLess(began, second - 5, "the clock took too long to start for this alarm")
        harness.wait_until(lambda: self.x.find_windows(NOTIFICATION_CAPTION), timeout=second - time.time() + 30,
                           interval=0.05, message="the notification")
        opened = time.time()
        self.assertLess(opened, began + LONG_HANG_SECONDS, "the notification waited for the hang to end")
        self.assertLessEqual(abs(opened - second), 1.0, "the notification opens within a second of its time")


if __name__ == "__main__":
    harness.main()
