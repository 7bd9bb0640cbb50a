"""The program as the desktop sees it: its icon on every window, and the window class its desktop entry names."""

import configparser
import glob
import os
import re

import harness

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data")
ICON_SIZES = [(16, 16), (24, 24), (32, 32), (48, 48), (64, 64), (128, 128)]


def px(twips):
    return round(twips / 15)


def centre(left, top, width, height):
    """Client-area pixel at the middle of a control placed in twips."""
    return px(left + width / 2), px(top + height / 2)


# Places from the windows' designs (twips).
CLOCK_TIME = centre(960, 120, 2355, 675)
COLORS_BUTTON = centre(240, 1080, 1695, 375)
ALARM_SETTINGS_BUTTON = centre(4080, 1080, 1815, 375)
TEST_ALARM_WINDOW_BUTTON = centre(2160, 7320, 3015, 495)


def startup_wm_class():
    entries = glob.glob(os.path.join(DATA, "*.desktop"))
    assert len(entries) == 1, entries
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(entries[0], encoding="utf-8")
    return entry["Desktop Entry"]["StartupWMClass"]


class Desktop(harness.E2ETest):
    def program_windows(self, app):
        return {wid for wid in self.x.client_windows() if self.x.property(wid, "_NET_WM_PID") == [app.proc.pid]}

    def wait_new_window(self, app, known):
        """Waits for one more mapped window of the program than `known`; returns its id."""
        def new():
            fresh = [wid for wid in self.program_windows(app) - known if self.x.is_viewable(wid)]
            return fresh[0] if len(fresh) == 1 else None
        return harness.wait_until(new, message="a new window of the program")

    def icon_sizes(self, wid):
        icons = re.findall(r"Icon \((\d+) x (\d+)\)", self.x.run("xprop", "-id", str(wid), "_NET_WM_ICON"))
        return sorted((int(w), int(h)) for w, h in icons)

    def assert_desktop_identity(self, wid, wm_class):
        # The icon comes just after the window's first paint, so it is waited for, briefly.
        try:
            harness.wait_until(lambda: self.icon_sizes(wid) == ICON_SIZES, timeout=2, message="the icon")
        except AssertionError:
            self.assertEqual(self.icon_sizes(wid), ICON_SIZES, self.x.window_name(wid))
        self.assertEqual(self.x.property(wid, "WM_CLASS"), ["qm-bbd", wm_class], self.x.window_name(wid))

    def test_every_window_carries_the_icon_and_the_desktop_entrys_window_class(self):
        wm_class = startup_wm_class()
        app, clock = self.start_clock_window()
        self.assert_desktop_identity(clock, wm_class)
        # Each window opened from the one before: settings, colours, alarm settings, test notification.
        self.x.right_click(clock, *CLOCK_TIME)
        settings = self.wait_new_window(app, {clock})
        self.assert_desktop_identity(settings, wm_class)
        self.x.click(settings, *COLORS_BUTTON)
        colours = self.wait_new_window(app, {clock, settings})
        self.assert_desktop_identity(colours, wm_class)
        self.x.close_window(colours)
        harness.wait_until(lambda: colours not in self.program_windows(app), message="the colours window to close")

        self.x.click(settings, *ALARM_SETTINGS_BUTTON)
        editor = self.wait_new_window(app, {clock, settings})
        self.assert_desktop_identity(editor, wm_class)
        self.x.click(editor, *TEST_ALARM_WINDOW_BUTTON)
        notification = self.wait_new_window(app, {clock, settings, editor})
        self.assert_desktop_identity(notification, wm_class)
        self.assertEqual(app.stderr_text(), "")


if __name__ == "__main__":
    harness.main()
