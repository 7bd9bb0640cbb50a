"""Snoozing a firing alarm in the real program: one click or Alt+S closes its window as OK does, the
choice is kept, and the clock's time tells until when. (The window's return after the delay is the
unit test's, with a clock the test moves: the shortest snooze is five minutes.)"""

import re
import time

import harness

from test_notification import CAPTION, alarm_store

SNOOZE_BUTTON = (4560 + 975 // 2) // 15, (1560 + 345 // 2) // 15  # centre, pixels of the client area
TIME_LABEL = (960 + 2355 // 2) // 15, (120 + 675 // 2) // 15


class Snooze(harness.E2ETest):
    def tooltips(self):
        """Viewable windows of the tooltip type: Qt's tip windows are not managed, so the root's children."""
        out = self.x.run("xwininfo", "-root", "-children", check=False)
        wids = [int(w, 16) for w in re.findall(r"^\s+(0x[0-9a-f]+)", out, re.M)]
        return [w for w in wids
                if "_NET_WM_WINDOW_TYPE_TOOLTIP" in (self.x.property(w, "_NET_WM_WINDOW_TYPE") or [])
                and self.x.is_viewable(w)]

    def hover_time(self, clock_wid):
        """Rests the pointer on the clock's time, as a user asking for its hint."""
        self.x.run("xdotool", "mousemove", "--window", str(clock_wid), str(TIME_LABEL[0] + 3), str(TIME_LABEL[1]))
        self.x.run("xdotool", "mousemove", "--window", str(clock_wid), *map(str, TIME_LABEL))

    def fire(self, store, fire_at):
        app, clock_wid = self.start_clock_window(store)
        wid = self.x.wait_window(CAPTION, timeout=fire_at - time.time() + 10)
        return app, clock_wid, wid

    def test_one_click_snoozes_closing_as_ok_and_the_time_tells_until_when(self):
        store, fire_at = alarm_store(None)
        app, clock_wid, wid = self.fire(store, fire_at)
        # Before any snooze the time has no hint.
        self.hover_time(clock_wid)
        time.sleep(1.5)
        self.assertEqual(self.tooltips(), [])
        self.x.activate(wid)

        self.x.click(wid, *SNOOZE_BUTTON)
        self.x.wait_no_window(CAPTION, timeout=3)
        saved = app.read_store_once_written("ALARM_1_SNOOZE_MINUTES_COMBOBOX")
        self.assertEqual(saved.get("ALARM_1_SNOOZE_MINUTES_COMBOBOX"), "10")
        self.assertEqual(saved.get("ALARM_1-NOTIFICATION-MESSAGE-Left"), "1000")
        self.assertEqual(saved.get("ALARM_1-NOTIFICATION-MESSAGE-Top"), "1000")
        self.assertEqual(saved.get("ALARM_1_MESSAGE_AUTO_CLOSE_TICKBOX"), "0")

        self.hover_time(clock_wid)
        harness.wait_until(self.tooltips, timeout=5, message="the time's hint on the snoozed alarm")
        # Put off, not back at once.
        time.sleep(2)
        self.assertEqual(self.x.find_windows(CAPTION), [])
        self.assertTrue(app.running())
        self.assertEqual(app.stderr_text(), "")

    def test_alt_s_snoozes_with_the_kept_choice(self):
        store, fire_at = alarm_store(None)
        store["ALARM_1_SNOOZE_MINUTES_COMBOBOX"] = "30"
        app, _, wid = self.fire(store, fire_at)
        self.x.key(wid, "alt+s")
        self.x.wait_no_window(CAPTION, timeout=3)
        saved = app.read_store_once_written("ALARM_1-NOTIFICATION-MESSAGE-Left")
        self.assertEqual(saved.get("ALARM_1_SNOOZE_MINUTES_COMBOBOX"), "30")
        self.assertTrue(app.running())


if __name__ == "__main__":
    harness.main()
