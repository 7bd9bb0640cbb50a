"""What every desktop gives the real program: the designed client areas, the stored places, working lowest
buttons and the clock kept on top without nagging. CTest runs this file under openbox (e2e_test_every_desktop)
and under each other window manager of harness.DESKTOPS (e2e_desktop_<name>, QMBBD_E2E_DESKTOP)."""

import subprocess
import time

import harness
from test_desktop import ALARM_SETTINGS_BUTTON, CLOCK_TIME, COLORS_BUTTON, px

SETTINGS_CAPTION = "QM - BBD - V3 - SETTINGS"
COLOURS_CAPTION = "QM-BBD - V3 - SET CLOCK COLORS"
EDITOR_CAPTION = "QM-BBD - V3 - ALARM SETTINGS"
TEST_CAPTION = "QM-BBD - V3 - !!! ALARM TEST NOTIFICATION - MANUAL COMMAND ONLY - SETTINGS NOT SAVED !!!"
NAME = "Tea is ready"
NOTIFICATION_CAPTION = "QM-BBD - V3 - !!! ALARM NOTIFICATION - !!! - " + NAME
ABOVE = "_NET_WM_STATE_ABOVE"
FULL_SCREEN = "_NET_WM_STATE_FULLSCREEN"
ATTENTION = "_NET_WM_STATE_DEMANDS_ATTENTION"
# How soon a new clock takes off the attention flag mutter gives it at its first appearance.
FLAG_TAKEN_OFF_WITHIN = 2.0

CORNER = (67, 67)  # 1000, 1000 twips, every window's default place
# Another program's window covering part of the clock: only a covered window gets an attention flag.
OVER_THE_CLOCK = "+40+40"
# Designed client areas: the default outer size less the design's frame.
CLOCK_CLIENT = (227, 60)
NOTIFICATION_CLIENT = (577, 203)
SETTINGS_CLIENT = (561, 117)
COLOURS_CLIENT = (610, 213)
EDITOR_CLIENT = (906, 532)


def last_row(left, top, width, height):
    """Client-area pixel in the middle of a control's lowest row: only a whole control has it."""
    return px(left + width / 2), px(top + height) - 1


SETTINGS_OK = last_row(6240, 960, 1935, 615)
COLOURS_OK = last_row(3840, 2400, 1455, 615)
TEST_ALARM_WINDOW_BUTTON = last_row(2160, 7320, 3015, 495)
EDITOR_OK = last_row(9120, 7320, 2655, 495)
NOTIFICATION_OK = last_row(6480, 2400, 1935, 495)


def near(actual, expected):
    return all(abs(a - e) <= 1 for a, e in zip(actual, expected))


class EveryDesktop(harness.E2ETest):
    def assert_placed(self, wid, client, scale=1):
        """The outer frame's corner at 1000, 1000 twips and the designed client area, each within 1 px, in
        device pixels at the given scale (a half pixel rounded up, as Qt rounds 227 px at 1.5 to 341)."""
        corner = tuple(int(v * scale + 0.5) for v in CORNER)
        client = tuple(int(v * scale + 0.5) for v in client)

        def placed():
            return near(self.x.frame_geometry(wid)[:2], corner) and near(self.x.client_geometry(wid)[2:], client)
        harness.wait_until(placed, timeout=3, message=f"{self.x.window_name(wid)!r} at {corner} with client "
                           f"{client}: frame {self.x.frame_geometry(wid)}, client {self.x.client_geometry(wid)}")

    def open_from(self, wid, point, caption):
        self.x.click(wid, *point)
        opened = self.x.wait_window(caption)
        self.assert_placed(opened, NOTIFICATION_CLIENT if caption == TEST_CAPTION else {
            SETTINGS_CAPTION: SETTINGS_CLIENT, COLOURS_CAPTION: COLOURS_CLIENT, EDITOR_CAPTION: EDITOR_CLIENT}[caption])
        return opened

    def press_lowest(self, wid, point, caption):
        """Clicks a window's lowest button in its lowest row of pixels; the button closes the window."""
        self.x.click(wid, *point)
        self.x.wait_no_window(caption)

    def test_first_start_places_the_clock_and_an_unmoved_close_stores_the_same_twips(self):
        app, wid = self.start_clock_window()
        self.assert_placed(wid, CLOCK_CLIENT)
        self.x.close_window(wid)
        self.assertEqual(app.wait_exit(), 0)
        self.assertEqual(app.read_store(), {"CLOCK-MAIN-Left": "1000", "CLOCK-MAIN-Top": "1000"})

    def test_on_a_scaled_screen_place_and_client_area_scale_too(self):
        for scale in (1.5, 2):
            with self.subTest(scale=scale):
                app = self.start_clock(env={"QT_SCALE_FACTOR": str(scale)})
                self.addCleanup(app.kill)
                wid = self.x.wait_window(harness.CLOCK_CAPTION)
                self.assert_placed(wid, CLOCK_CLIENT, scale)
                self.x.close_window(wid)
                self.assertEqual(app.wait_exit(), 0)
                self.assertEqual(app.read_store(), {"CLOCK-MAIN-Left": "1000", "CLOCK-MAIN-Top": "1000"})

    def test_a_moved_clock_saves_its_new_corner(self):
        app, wid = self.start_clock_window()
        self.assert_placed(wid, CLOCK_CLIENT)
        # _NET_MOVERESIZE_WINDOW with north-west gravity: the frame's corner goes to 300, 200.
        self.x.run("wmctrl", "-i", "-r", hex(wid), "-e", "1,300,200,-1,-1")
        harness.wait_until(lambda: self.x.frame_geometry(wid)[:2] == (300, 200), message="the clock to move")
        self.x.close_window(wid)
        self.assertEqual(app.wait_exit(), 0)
        self.assertEqual(app.read_store(), {"CLOCK-MAIN-Left": "4500", "CLOCK-MAIN-Top": "3000"})

    def test_each_settings_window_has_its_designed_client_area_and_a_working_lowest_button(self):
        app, clock = self.start_clock_window()
        self.x.right_click(clock, *CLOCK_TIME)
        settings = self.x.wait_window(SETTINGS_CAPTION)
        self.assert_placed(settings, SETTINGS_CLIENT)

        colours = self.open_from(settings, COLORS_BUTTON, COLOURS_CAPTION)
        self.press_lowest(colours, COLOURS_OK, COLOURS_CAPTION)
        editor = self.open_from(settings, ALARM_SETTINGS_BUTTON, EDITOR_CAPTION)
        test = self.open_from(editor, TEST_ALARM_WINDOW_BUTTON, TEST_CAPTION)
        self.press_lowest(test, NOTIFICATION_OK, TEST_CAPTION)
        self.press_lowest(editor, EDITOR_OK, EDITOR_CAPTION)
        self.press_lowest(settings, SETTINGS_OK, SETTINGS_CAPTION)

        stored = app.read_store_once_written("MAIN-SETTINGS-Left")
        for prefix in ("MAIN-SETTINGS", "COLORS-WINDOW", "ALARM-SETTINGS", "ALARM-TEST-NOTIFICATION-MESSAGE"):
            self.assertEqual((stored.get(prefix + "-Left"), stored.get(prefix + "-Top")), ("1000", "1000"), prefix)

    def test_a_notification_has_its_designed_client_area_and_a_working_lowest_button(self):
        fire_at = int(time.time()) + 4
        app, _ = self.start_clock_window({
            "ENABLE_ALARMS_TICKBOX": "1", "ALARM_1_TICKBOX": "1", "ALARM_1_NAME_TEXTBOX": NAME,
            "ALARM_1_TIME_TEXTBOX": time.strftime("%H:%M:%S", time.localtime(fire_at)),
            "ALARM_1_DISPLAY_MESSAGE_TICKBOX": "1", "ALARM_1_MESSAGE_TEXTBOX": "Second cup"})
        wid = self.x.wait_window(NOTIFICATION_CAPTION, timeout=fire_at - time.time() + 10)
        self.assert_placed(wid, NOTIFICATION_CLIENT)
        self.press_lowest(wid, NOTIFICATION_OK, NOTIFICATION_CAPTION)
        stored = app.read_store_once_written("ALARM_1-NOTIFICATION-MESSAGE-Left")
        self.assertEqual((stored["ALARM_1-NOTIFICATION-MESSAGE-Left"], stored["ALARM_1-NOTIFICATION-MESSAGE-Top"]),
                         ("1000", "1000"))

    # -- on top

    def other_window(self, geometry):
        """Another program's window (xmessage takes the focus), gone at the end of the test."""
        known = set(self.x.client_windows())
        self.addCleanup(harness.stop, self.x.spawn(["xmessage", "-geometry", geometry, "another program"]))
        return harness.wait_until(
            lambda: next((w for w in self.x.client_windows() if w not in known and self.x.is_viewable(w)), None),
            message="the other window")

    def stacked_over(self, upper, lower):
        order = self.x.root_property("_NET_CLIENT_LIST_STACKING") or []
        return upper in order and lower in order and order.index(upper) > order.index(lower)

    def work_in(self, wid):
        """Makes a window active and clicks into it, which makes its user time newer than the clock's where
        the window manager sees the click (mutter then refuses the clock a raise of its own)."""
        self.x.activate(wid)
        self.x.click(wid, 10, 10)
        harness.wait_until(lambda: self.x.active_window() == wid, message="the user's window to be active")

    def watch_enforcement(self, clock, user, rival, seconds=3.0):
        """For some enforcement periods: the clock never demands attention and the user (unless None) keeps the
        keyboard; at the end the clock is stacked over the rival."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.assertNotIn(ATTENTION, self.x.wm_state(clock))
            if user is not None:
                self.assertEqual(self.x.active_window(), user, "the window the user works in stays active")
            time.sleep(0.1)
        self.assertTrue(self.stacked_over(clock, rival), "the clock over the other always-on-top window")

    def test_the_clock_takes_the_top_from_the_active_always_on_top_window_without_nagging(self):
        _, clock = self.start_clock_window()
        other = self.other_window(OVER_THE_CLOCK)
        self.x.run("wmctrl", "-i", "-r", hex(other), "-b", "add,above")
        self.work_in(other)
        self.watch_enforcement(clock, other, other)
        self.assertNotIn(ABOVE, self.x.wm_state(other))

    def test_the_clock_started_under_the_active_always_on_top_window_takes_the_top_without_nagging(self):
        # mutter flags a tool window that appears over the window with the focus, and the clock takes the flag
        # off as soon as its event loop sees it: within the first moments of its appearance (longer in a
        # sanitizer build, busy starting up), and never again after. xfwm4 gives the new clock the focus (and
        # the clock then demotes no one): the focus is not checked here.
        other = self.other_window(OVER_THE_CLOCK)
        self.x.run("wmctrl", "-i", "-r", hex(other), "-b", "add,above")
        self.work_in(other)
        self.start_clock()
        clock = harness.wait_until(lambda: next(iter(self.x.find_windows(harness.CLOCK_CAPTION)), None),
                                   interval=0.02, message="the clock")
        harness.wait_until(lambda: ATTENTION not in self.x.wm_state(clock), timeout=FLAG_TAKEN_OFF_WITHIN,
                           interval=0.01, message="the new clock's attention flag to be taken off")
        self.watch_enforcement(clock, None, other)

    def test_the_clock_rises_over_an_always_on_top_window_in_the_background_without_nagging(self):
        _, clock = self.start_clock_window()
        user = self.other_window("+300+300")
        self.work_in(user)
        harness.wait_until(lambda: ABOVE in self.x.wm_state(clock), timeout=3, message="the clock to be above")
        # The rival goes over the clock in the same layer (raised by its activation; given its state back in
        # case the clock took it meanwhile), then the user works in another window again.
        rival = self.other_window(OVER_THE_CLOCK)
        self.x.run("wmctrl", "-i", "-r", hex(rival), "-b", "add,above")
        self.x.activate(rival)
        self.work_in(user)
        self.x.run("wmctrl", "-i", "-r", hex(rival), "-b", "add,above")
        self.watch_enforcement(clock, user, rival)
        self.assertIn(ABOVE, self.x.wm_state(rival), "a window in the background keeps its state")

    def test_the_clock_leaves_a_full_screen_window_alone(self):
        _, clock = self.start_clock_window()
        user = self.other_window("+300+300")
        self.work_in(user)
        harness.wait_until(lambda: ABOVE in self.x.wm_state(clock), timeout=3, message="the clock to be above")
        # The window the user works in goes full screen, into a layer of its own over the clock's.
        self.x.run("wmctrl", "-i", "-r", hex(user), "-b", "add,fullscreen")
        harness.wait_until(lambda: FULL_SCREEN in self.x.wm_state(user), message="full screen")
        spy = subprocess.Popen(["xprop", "-spy", "-id", str(clock), "_NET_WM_STATE"], env=self.x.env(),
                               stdout=subprocess.PIPE, text=True)
        time.sleep(3)  # three enforcement periods
        spy.terminate()
        changes = spy.communicate()[0].splitlines()
        self.assertEqual(len(changes), 1, f"the clock's state changed while nothing could be won: {changes}")
        self.assertEqual(self.x.active_window(), user)


    def watch_state_kept(self, clock, wid, state, seconds=3.0):
        """For some enforcement periods the window keeps the state and the clock stays above."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.assertIn(state, self.x.wm_state(wid), "the other window keeps its state")
            self.assertIn(ABOVE, self.x.wm_state(clock), "the clock stays above")
            time.sleep(0.1)

    def test_a_full_screen_window_that_is_also_above_keeps_its_state(self):
        # A video player started to stay on top and full screen, the window the user works in.
        user = self.other_window("+300+300")
        self.x.run("wmctrl", "-i", "-r", hex(user), "-b", "add,fullscreen,above")
        try:
            harness.wait_until(lambda: {FULL_SCREEN, ABOVE} <= self.x.wm_state(user), timeout=3,
                               message="full screen and above")
        except AssertionError:
            if FULL_SCREEN in self.x.wm_state(user):
                self.skipTest("this window manager keeps no full-screen window above (xfwm4)")
            raise
        _, clock = self.start_clock_window()
        self.work_in(user)
        self.watch_state_kept(clock, user, ABOVE)
        self.assertIn(FULL_SCREEN, self.x.wm_state(user))

    def test_a_dock_keeps_its_state(self):
        _, clock = self.start_clock_window()
        dock = self.other_window("300x30+300+0")
        self.x.make_dock_above(dock)
        # Where the window manager lets a dock have the focus, the clock sees it as the window in front.
        self.x.run("wmctrl", "-i", "-a", hex(dock))
        self.watch_state_kept(clock, dock, ABOVE)


if __name__ == "__main__":
    harness.main()
