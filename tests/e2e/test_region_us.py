"""The real program under the most common English region (en_US): the clock's 12-hour text shows whole,
and an alarm written as the clock shows it can be set, stored and fired."""

import os
import shutil
import tempfile
import time

import harness
import test_alarm_editor as editor

US = {"LANG": "en_US.UTF-8", "LC_ALL": "en_US.UTF-8"}
LABEL = (64, 8, 157, 45)  # TIME_LABEL in the client area, pixels
BLACK = (0, 0, 0)
GREEN = (0, 255, 0)


def clock_text(seconds):
    """The clock's en_US text ("h:mm:ss AP") for a moment given in seconds since the epoch."""
    t = time.localtime(seconds)
    return f"{(t.tm_hour + 11) % 12 + 1}:{t.tm_min:02}:{t.tm_sec:02} {'AM' if t.tm_hour < 12 else 'PM'}"


class RegionUS(harness.E2ETest):
    def setUp(self):
        super().setUp()
        self.out = tempfile.mkdtemp(prefix="qmbbd-us-")
        self.addCleanup(shutil.rmtree, self.out, True)

    def start_clock(self, store=None, binary=None, env=None):
        return super().start_clock(store, binary, env or US)

    def open_editor(self):
        return editor.AlarmEditor.open_editor(self)

    def replace_text(self, wid, at, text):
        editor.AlarmEditor.replace_text(self, wid, at, text)

    def test_label_shows_the_whole_text_clear_of_its_border(self):
        clock, wid = self.start_clock_window()
        left, top, width, height = LABEL
        x, y, _, _ = self.x.client_geometry(wid)

        def inside():
            # The label inside its one-pixel border.
            return self.x.screenshot(), x + left + 1, y + top + 1, width - 2, height - 2

        def shows_time():
            shot, lx, ly, w, h = inside()
            return GREEN in shot.colours(lx, ly + h // 3, w, h // 3)

        harness.wait_until(shows_time, timeout=5, message="the label to show the time")
        for _ in range(3):
            shot, lx, ly, w, h = inside()
            self.assertEqual(shot.colours(lx, ly, 1, h), {BLACK}, "the text touches the left border")
            self.assertEqual(shot.colours(lx + w - 1, ly, 1, h), {BLACK}, "the text touches the right border")
            time.sleep(1.0)
        self.assertTrue(clock.running())

    def test_alarm_typed_as_the_clock_shows_it_fires(self):
        # Typed with an ordinary space, which a region showing a narrow no-break space before the marker
        # (Qt 6.5 and later) must match.
        clock, wid = self.open_editor()
        self.x.click(wid, *editor.MASTER)
        marker = os.path.join(self.out, "fired")
        self.x.click(wid, *editor.SLOT_1_TICK)
        second = int(time.time()) + editor.LEAD_SECONDS
        text = clock_text(second)
        self.replace_text(wid, editor.SLOT_1_TIME, text)
        self.x.click(wid, *editor.SLOT_1_RUN)
        self.replace_text(wid, editor.SLOT_1_COMMAND, f"/usr/bin/touch {marker}")
        self.x.click(wid, *editor.OK)

        self.x.wait_no_window(editor.EDITOR_CAPTION)
        self.assertLess(time.time(), second, "typing took longer than the lead; the alarm's second passed")
        self.assertEqual(clock.read_store_once_written("ALARM_1_TIME_TEXTBOX").get("ALARM_1_TIME_TEXTBOX"), text)
        harness.wait_until(lambda: os.path.exists(marker), timeout=second - time.time() + 3,
                           message=f"the alarm at {text} to run its command")
        ran = os.stat(marker).st_mtime
        self.assertGreaterEqual(ran, second - 0.01, "the command ran before its second")
        self.assertLess(ran, second + 1, "the command ran more than a second late")

    def test_stored_eleven_character_time_survives_an_unchanged_ok(self):
        store = {"ENABLE_ALARMS_TICKBOX": "1", "ALARM_1_TICKBOX": "1", "ALARM_1_TIME_TEXTBOX": "10:30:00 PM",
                 "ALARM_2_TIME_TEXTBOX": "10:30:00 PM and later"}
        harness.write_store(self.config_home, store)
        clock, wid = self.open_editor()
        self.x.click(wid, *editor.OK)
        self.x.wait_no_window(editor.EDITOR_CAPTION)
        stored = clock.read_store_once_written("ALARM-SETTINGS-Left")
        self.assertEqual(stored.get("ALARM_1_TIME_TEXTBOX"), "10:30:00 PM")
        self.assertEqual(stored.get("ALARM_2_TIME_TEXTBOX"), "10:30:00 PM and later")


if __name__ == "__main__":
    harness.main()
