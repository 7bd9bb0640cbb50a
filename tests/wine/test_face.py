"""The face of the real qm-bbd.exe under Wine as the screen shows it: the time label changes every second,
also while and after its settings window or an alarm's notification window is open."""

import time

import harness
from harness import CLOCK_CAPTION
from test_alarm import shown_time

SETTINGS_CAPTION = "QM - BBD - V3 - SETTINGS"
LABEL = (64, 8, 157, 45)  # TIME_LABEL in the client area, pixels
TIME_LABEL = ((960 + 2355 // 2) // 15, (120 + 675 // 2) // 15)
NAME = "Face"
NOTIFICATION_CAPTION = "QM-BBD - V3 - !!! ALARM NOTIFICATION - !!! - " + NAME
# The clock in the lower right corner, clear of the other windows (all at 1000, 1000).
CLOCK_AWAY = {"CLOCK-MAIN-Left": "15000", "CLOCK-MAIN-Top": "13500"}


def label_pixels(x_session, x, y):
    """The time label's pixels on screen, the clock's client area at x, y."""
    left, top, width, height = LABEL
    shot = x_session.screenshot()
    return b"".join(shot.data[((y + top + r) * shot.width + x + left) * 3:
                              ((y + top + r) * shot.width + x + left + width) * 3] for r in range(height))


class Face(harness.WineTest):
    def label_pixels(self, x, y):
        return label_pixels(self.x, x, y)

    def assert_ticks(self, what, seconds=3):
        """The label on screen shows a new picture in each of the next `seconds` seconds."""
        x, y, _, _ = self.wine.window(CLOCK_CAPTION)["client"]
        seen = [self.label_pixels(x, y)]
        deadline = time.monotonic() + seconds + 2.5
        while len(seen) <= seconds and time.monotonic() < deadline:
            now = self.label_pixels(x, y)
            if now != seen[-1]:
                seen.append(now)
        self.assertGreater(len(seen), seconds, f"{what}: the screen showed {len(seen) - 1} new seconds")

    def test_ticks_after_start_and_around_the_settings_window(self):
        clock = self.start_clock(CLOCK_AWAY)
        self.wine.wait_window(CLOCK_CAPTION)
        self.assert_ticks("after start")
        self.wine.click(CLOCK_CAPTION, *TIME_LABEL, button=3)
        self.wine.wait_window(SETTINGS_CAPTION)
        self.assert_ticks("settings open")
        self.wine.close_window(SETTINGS_CAPTION)
        self.wine.wait_no_window(SETTINGS_CAPTION)
        self.assert_ticks("settings closed")
        self.close_clock(clock)

    def test_ticks_while_and_after_an_alarm_notification(self):
        # A first start in a fresh prefix takes Wine far longer than any later one.
        self.close_clock(self.start_clock())
        second = int(time.time()) + 12
        clock = self.start_clock(dict(CLOCK_AWAY, ENABLE_ALARMS_TICKBOX="1", ALARM_1_TICKBOX="1",
                                      ALARM_1_NAME_TEXTBOX=NAME, ALARM_1_TIME_TEXTBOX=shown_time(second),
                                      ALARM_1_DISPLAY_MESSAGE_TICKBOX="1", ALARM_1_MESSAGE_AUTO_CLOSE_TICKBOX="0"))
        self.wine.wait_window(NOTIFICATION_CAPTION, timeout=30)
        self.assert_ticks("notification open")
        self.wine.close_window(NOTIFICATION_CAPTION)
        self.wine.wait_no_window(NOTIFICATION_CAPTION)
        self.assert_ticks("notification closed")
        self.close_clock(clock)


if __name__ == "__main__":
    harness.main()
