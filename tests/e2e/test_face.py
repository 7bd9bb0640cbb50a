"""The clock's face as a person sees it: the label's pixels on screen change every second, whatever
other window of the program is open, has been open, or has the focus."""

import time

import harness

TWIPS_PER_PIXEL = 15
LABEL = (64, 8, 157, 45)  # TIME_LABEL in the client area, pixels
SETTINGS_CAPTION = "QM - BBD - V3 - SETTINGS"
COLOURS_CAPTION = "QM-BBD - V3 - SET CLOCK COLORS"
EDITOR_CAPTION = "QM-BBD - V3 - ALARM SETTINGS"
TEST_CAPTION = "QM-BBD - V3 - !!! ALARM TEST NOTIFICATION - MANUAL COMMAND ONLY - SETTINGS NOT SAVED !!!"
ALARM_CAPTION = "QM-BBD - V3 - !!! ALARM NOTIFICATION - !!! - Face"
RED = (255, 0, 0)

# The clock in the lower right corner, where none of the other windows (all at 1000, 1000) covers it.
CLOCK_AWAY = {"CLOCK-MAIN-Left": "15000", "CLOCK-MAIN-Top": "13500"}


def centre(left, top, width, height):
    """Client-area pixel at the middle of a control placed in twips."""
    return round((left + width / 2) / TWIPS_PER_PIXEL), round((top + height / 2) / TWIPS_PER_PIXEL)


CLOCK_TIME = centre(960, 120, 2355, 675)
COLORS_BUTTON = centre(240, 1080, 1695, 375)
ALARM_SETTINGS_BUTTON = centre(4080, 1080, 1815, 375)
RED_TEXT_PRESET = centre(1920, 1080, 735, 375)
EDITOR_TEST_BUTTON = centre(2160, 7320, 3015, 495)


class Face(harness.E2ETest):
    env = None
    scale = 1  # QT_SCALE_FACTOR: the screen is as much larger, so every window keeps its place

    @classmethod
    def setUpClass(cls):
        cls.screen_size = tuple(round(side * cls.scale) for side in harness.SCREEN_SIZE)
        super().setUpClass()

    def start_clock(self, store=None, binary=None, env=None):
        env = dict(env or self.env or {})
        if self.scale != 1:
            env["QT_SCALE_FACTOR"] = str(self.scale)
        return super().start_clock(store, binary, env)

    def at(self, point):
        """A point of a client area in device pixels."""
        return tuple(round(v * self.scale) for v in point)

    def clock_text(self, seconds):
        """The clock's text for a moment given in seconds since the epoch."""
        return time.strftime("%H:%M:%S", time.localtime(seconds))

    def label_pixels(self, wid):
        left, top, width, height = self.at(LABEL)
        shot = self.x.window_screenshot(wid)
        rows = (shot.data[((top + r) * shot.width + left) * 3:((top + r) * shot.width + left + width) * 3]
                for r in range(height))
        return b"".join(rows)

    def assert_ticks(self, wid, seconds=3, what="the face"):
        """The label on screen shows a new picture in each of the next `seconds` seconds."""
        seen = [self.label_pixels(wid)]
        deadline = time.monotonic() + seconds + 1.5
        while len(seen) <= seconds and time.monotonic() < deadline:
            now = self.label_pixels(wid)
            if now != seen[-1]:
                seen.append(now)
            time.sleep(0.1)
        self.assertGreater(len(seen), seconds, f"{what}: the screen showed {len(seen) - 1} new seconds in "
                                               f"{seconds + 1.5:.1f} s")

    def open_settings(self, wid):
        self.x.right_click(wid, *self.at(CLOCK_TIME))
        return self.x.wait_window(SETTINGS_CAPTION)

    def test_ticks_after_start_and_around_every_window(self):
        _, wid = self.start_clock_window(CLOCK_AWAY)
        self.assert_ticks(wid, what="after start")

        settings = self.open_settings(wid)
        self.assert_ticks(wid, what="settings open")
        self.x.click(settings, *self.at(COLORS_BUTTON))
        colours = self.x.wait_window(COLOURS_CAPTION)
        self.assert_ticks(wid, what="colours open")
        self.x.click(colours, *self.at(RED_TEXT_PRESET))
        harness.wait_until(lambda: RED in set(zip(*[iter(self.label_pixels(wid))] * 3)), message="red digits")
        self.assert_ticks(wid, what="after a colour preset")
        self.x.close_window(colours)
        self.x.wait_no_window(COLOURS_CAPTION)
        self.assert_ticks(wid, what="colours closed")

        self.x.click(settings, *self.at(ALARM_SETTINGS_BUTTON))
        editor = self.x.wait_window(EDITOR_CAPTION)
        self.assert_ticks(wid, what="alarm editor open")
        self.x.click(editor, *self.at(EDITOR_TEST_BUTTON))
        test = self.x.wait_window(TEST_CAPTION)
        self.assert_ticks(wid, what="test notification open")
        self.x.close_window(test)
        self.x.wait_no_window(TEST_CAPTION)
        self.x.close_window(editor)
        self.x.wait_no_window(EDITOR_CAPTION)
        self.x.close_window(settings)
        self.x.wait_no_window(SETTINGS_CAPTION)
        self.assert_ticks(wid, what="every window closed")

    def test_ticks_while_and_after_an_alarm_notification(self):
        fire_at = int(time.time()) + 4
        store = dict(CLOCK_AWAY, ENABLE_ALARMS_TICKBOX="1", ALARM_1_TICKBOX="1", ALARM_1_NAME_TEXTBOX="Face",
                     ALARM_1_TIME_TEXTBOX=self.clock_text(fire_at),
                     ALARM_1_DISPLAY_MESSAGE_TICKBOX="1", ALARM_1_MESSAGE_AUTO_CLOSE_TICKBOX="0")
        _, wid = self.start_clock_window(store)
        notification = self.x.wait_window(ALARM_CAPTION, timeout=15)
        self.assert_ticks(wid, what="notification open")
        self.x.close_window(notification)
        self.x.wait_no_window(ALARM_CAPTION)
        self.assert_ticks(wid, what="notification closed")

    def test_ticks_while_another_program_has_the_focus_and_after_minimise(self):
        _, wid = self.start_clock_window(dict(CLOCK_AWAY, AlwaysOnTop_TICKBOX="0"))
        known = set(self.x.client_windows())
        self.x.spawn(["xmessage", "-geometry", "+50+50", "another program"])
        other = harness.wait_until(
            lambda: next((w for w in self.x.client_windows() if w not in known and self.x.is_viewable(w)), None),
            message="the other window")
        self.x.activate(other)
        harness.wait_until(lambda: self.x.active_window() == other, message="the other window active")
        self.assert_ticks(wid, what="another program active")

        self.x.run("xdotool", "windowminimize", str(wid))
        time.sleep(0.5)
        self.x.run("xdotool", "windowmap", str(wid))
        self.x.activate(wid)
        harness.wait_until(lambda: self.x.is_viewable(wid), message="the clock shown again")
        self.assert_ticks(wid, what="after minimise and restore")


class FaceUnderUsRegion(Face):
    """The same under a 12-hour region, whose text is longer and carries AM or PM."""

    env = {"LANG": "en_US.UTF-8", "LC_ALL": "en_US.UTF-8"}

    def clock_text(self, seconds):
        t = time.localtime(seconds)
        return f"{(t.tm_hour + 11) % 12 + 1}:{t.tm_min:02}:{t.tm_sec:02} {'AM' if t.tm_hour < 12 else 'PM'}"


class FaceAt150Percent(Face):
    """The same on a screen of 150 %: the faces are drawn in device pixels at that scale."""

    scale = 1.5


class FaceAt200Percent(Face):
    """The same on a screen of 200 %."""

    scale = 2


if __name__ == "__main__":
    harness.main()
