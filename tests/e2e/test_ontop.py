"""The clock takes the top place from the window the user works in, once a second, under openbox."""

import time

import harness

ABOVE = "_NET_WM_STATE_ABOVE"
SETTINGS_CAPTION = "QM - BBD - V3 - SETTINGS"


class AlwaysOnTop(harness.E2ETest):
    def start_other_window(self):
        """Another program's window (xmessage: it takes the focus, xclock does not), made "above" and active."""
        known = set(self.x.client_windows())
        self.x.spawn(["xmessage", "-geometry", "+40+300", "another program"])
        other = harness.wait_until(
            lambda: next((w for w in self.x.client_windows() if w not in known and self.x.is_viewable(w)), None),
            message="the other window")
        self.x.run("wmctrl", "-i", "-r", hex(other), "-b", "add,above")
        harness.wait_until(lambda: ABOVE in self.x.wm_state(other), message="the other window to be above")
        self.x.activate(other)
        return other

    def stacking(self):
        return self.x.root_property("_NET_CLIENT_LIST_STACKING") or []

    def test_the_active_window_loses_its_top_place_to_the_clock(self):
        _, clock = self.start_clock_window()
        other = self.start_other_window()
        made_active = time.monotonic()

        harness.wait_until(lambda: ABOVE not in self.x.wm_state(other) and ABOVE in self.x.wm_state(clock),
                           timeout=1.5, message="the other window to lose and the clock to hold the above state")
        self.assertLess(time.monotonic() - made_active, 1.5)
        order = self.stacking()
        self.assertGreater(order.index(clock), order.index(other), "the clock is stacked over the other window")
        # The clock never takes the keyboard from the window the user works in.
        self.assertEqual(self.x.active_window(), other)

        # Once a second: a window that takes the top place again loses it again.
        self.x.run("wmctrl", "-i", "-r", hex(other), "-b", "add,above")
        harness.wait_until(lambda: ABOVE not in self.x.wm_state(other), timeout=1.5,
                           message="the other window to lose the above state again")

    def test_the_clock_is_restacked_over_another_above_window_in_the_background(self):
        _, clock = self.start_clock_window()
        harness.wait_until(lambda: ABOVE in self.x.wm_state(clock), timeout=1.5, message="the clock to be above")
        background = self.start_other_window()  # above, and raised over the clock
        foreground = self.start_other_window()  # then the user works in another one
        self.x.run("wmctrl", "-i", "-r", hex(foreground), "-b", "remove,above")
        self.x.run("wmctrl", "-i", "-r", hex(background), "-b", "add,above")
        self.x.run("xdotool", "windowraise", str(background))
        harness.wait_until(lambda: self.stacking().index(clock) > self.stacking().index(background), timeout=1.5,
                           message="the clock over the background window in the same layer")
        self.assertIn(ABOVE, self.x.wm_state(background), "a window in the background keeps its state")

    def test_a_window_of_the_program_stays_above_the_clock(self):
        _, clock = self.start_clock_window()
        harness.wait_until(lambda: ABOVE in self.x.wm_state(clock), timeout=1.5, message="the clock to be above")
        self.x.right_click(clock, 100, 25)
        settings = self.x.wait_window(SETTINGS_CAPTION)
        harness.wait_until(lambda: self.x.active_window() == settings, message="the settings window to be active")
        # Two enforcement periods with the program's own window in the foreground.
        deadline = time.monotonic() + 2.5
        while time.monotonic() < deadline:
            order = self.stacking()
            self.assertGreater(order.index(settings), order.index(clock), "the settings window over the clock")
            self.assertIn(ABOVE, self.x.wm_state(clock))
            time.sleep(0.2)

    def test_switched_off_in_the_store_nothing_changes(self):
        _, clock = self.start_clock_window(store={"AlwaysOnTop_TICKBOX": "0"})
        other = self.start_other_window()
        # Watch for longer than two enforcement periods: nothing may move.
        deadline = time.monotonic() + 2.5
        while time.monotonic() < deadline:
            self.assertIn(ABOVE, self.x.wm_state(other))
            self.assertNotIn(ABOVE, self.x.wm_state(clock))
            time.sleep(0.1)
        order = self.stacking()
        self.assertGreater(order.index(other), order.index(clock))


if __name__ == "__main__":
    harness.main()
