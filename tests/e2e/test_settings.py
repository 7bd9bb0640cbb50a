"""The settings window and the clock colours window of the real program."""

import harness

SETTINGS_CAPTION = "QM - BBD - V3 - SETTINGS"
COLOURS_CAPTION = "QM-BBD - V3 - SET CLOCK COLORS"
TWIPS_PER_PIXEL = 15


def centre(left, top, width, height):
    """Client-area pixel at the centre of a control placed in twips."""
    return ((left + width // 2) // TWIPS_PER_PIXEL, (top + height // 2) // TWIPS_PER_PIXEL)


TIME_LABEL = (960, 120, 2355, 675)
COLORS_BUTTON = (240, 1080, 1695, 375)
ALWAYS_ON_TOP_TICKBOX = (2280, 1080, 1455, 375)
RED_TEXT_PRESET = (1920, 1080, 735, 375)
COLOURS_OK = (3840, 2400, 1455, 615)

RED = (255, 0, 0)
GREEN = (0, 255, 0)


class Settings(harness.E2ETest):
    def time_label_colours(self, clock_wid):
        """The set of screen colours inside the clock's time label, inner pixels only (no border)."""
        x, y, _, _ = self.x.client_geometry(clock_wid)
        left, top, width, height = (v // TWIPS_PER_PIXEL for v in TIME_LABEL)
        return self.x.screenshot().colours(x + left + 2, y + top + 2, width - 4, height - 4)

    def open_settings_by_right_press(self, clock_wid):
        self.x.right_click(clock_wid, *centre(*TIME_LABEL))
        return self.x.wait_window(SETTINGS_CAPTION)

    def test_left_click_on_the_time_opens_nothing(self):
        clock, wid = self.start_clock_window()
        self.x.click(wid, *centre(*TIME_LABEL))
        # A modal window would keep the clock from closing; the settings window's load would have
        # written its timer key.
        self.x.close_window(wid)
        self.assertEqual(clock.wait_exit(), 0)
        self.assertEqual(self.x.find_windows(SETTINGS_CAPTION), [])
        self.assertNotIn("AlwaysOnTopTimer_TICKBOX", clock.read_store())

    def test_right_press_opens_settings_and_enter_confirms(self):
        clock, wid = self.start_clock_window()
        settings = self.open_settings_by_right_press(wid)
        self.assertEqual(self.x.property(settings, "WM_TRANSIENT_FOR"), [wid])
        self.assertIn("_NET_WM_STATE_MODAL", self.x.wm_state(settings))
        # Opening it has already switched the enforcement off and said so.
        self.assertEqual(clock.read_store().get("AlwaysOnTopTimer_TICKBOX"), "0")
        self.assertNotIn("AlwaysOnTop_TICKBOX", clock.read_store())

        self.x.key(settings, "Return")
        self.x.wait_no_window(SETTINGS_CAPTION)
        store = clock.read_store_once_written("MAIN-SETTINGS-Left")
        self.assertEqual(store.get("AlwaysOnTop_TICKBOX"), "0")
        self.assertEqual(store.get("AlwaysOnTopTimer_TICKBOX"), "0")
        self.assertEqual(store.get("MAIN-SETTINGS-Left"), "1000")
        self.assertEqual(store.get("MAIN-SETTINGS-Top"), "1000")
        self.assertTrue(clock.running())
        self.assertEqual(clock.stderr_text(), "")

    def test_tick_switches_at_once_and_window_stays_above_the_topmost_clock(self):
        clock, wid = self.start_clock_window({"AlwaysOnTop_TICKBOX": "1"})
        settings = self.open_settings_by_right_press(wid)
        self.assertNotIn("AlwaysOnTopTimer_TICKBOX", clock.read_store())
        harness.wait_until(lambda: "_NET_WM_STATE_ABOVE" in self.x.wm_state(wid), message="a topmost clock")
        stacking = self.x.root_property("_NET_CLIENT_LIST_STACKING")
        self.assertGreater(stacking.index(settings), stacking.index(wid))
        self.assertIn("_NET_WM_STATE_SKIP_TASKBAR", self.x.wm_state(settings))

        self.x.click(settings, *centre(*ALWAYS_ON_TOP_TICKBOX))
        harness.wait_until(lambda: clock.read_store().get("AlwaysOnTopTimer_TICKBOX") == "0",
                           message="the tick's first write")
        self.x.click(settings, *centre(*ALWAYS_ON_TOP_TICKBOX))
        harness.wait_until(lambda: clock.read_store().get("AlwaysOnTopTimer_TICKBOX") == "1",
                           message="the tick's second write")
        self.assertEqual(clock.read_store().get("AlwaysOnTop_TICKBOX"), "1")

    def test_double_click_opens_settings_and_close_box_writes_nothing(self):
        clock, wid = self.start_clock_window()
        self.x.double_click(wid, *centre(*TIME_LABEL))
        settings = self.x.wait_window(SETTINGS_CAPTION)
        self.x.close_window(settings)
        self.x.wait_no_window(SETTINGS_CAPTION)
        store = clock.read_store()
        self.assertEqual(store.get("AlwaysOnTopTimer_TICKBOX"), "0")
        self.assertNotIn("AlwaysOnTop_TICKBOX", store)
        self.assertNotIn("MAIN-SETTINGS-Left", store)

    def test_red_text_preset_recolours_at_once_and_ok_keeps_it(self):
        # Both windows open below the clock, so that the time stays in sight.
        clock, wid = self.start_clock_window({"MAIN-SETTINGS-Left": "1000", "MAIN-SETTINGS-Top": "4500",
                                              "COLORS-WINDOW-Left": "1000", "COLORS-WINDOW-Top": "7500"})
        harness.wait_until(lambda: GREEN in self.time_label_colours(wid), message="green digits")
        settings = self.open_settings_by_right_press(wid)
        self.x.click(settings, *centre(*COLORS_BUTTON))
        colours = self.x.wait_window(COLOURS_CAPTION)
        self.assertEqual(self.x.property(colours, "WM_TRANSIENT_FOR"), [settings])

        self.x.click(colours, *centre(*RED_TEXT_PRESET))
        harness.wait_until(lambda: RED in self.time_label_colours(wid), message="red digits")
        self.assertNotIn(GREEN, self.time_label_colours(wid))
        self.assertNotIn("CLOCK_FORECOLOR", clock.read_store())

        self.x.click(colours, *centre(*COLOURS_OK))
        self.x.wait_no_window(COLOURS_CAPTION)
        store = clock.read_store_once_written("CLOCK_FORECOLOR")
        self.assertEqual(store.get("CLOCK_FORECOLOR"), "255")
        self.assertEqual(store.get("CLOCK_BACKCOLOR"), "0")
        self.assertEqual(store.get("MANUAL_TEXT_COLOR_TICKBOX"), "0")
        self.assertEqual(store.get("ENTER_TEXT_COLOR_TEXTBOX"), "&H0000FF00&")

        self.x.close_window(settings)
        self.x.wait_no_window(SETTINGS_CAPTION)
        self.x.close_window(wid)
        self.assertEqual(clock.wait_exit(), 0)
        self.assertEqual(clock.stderr_text(), "")

        _, wid = self.start_clock_window()
        harness.wait_until(lambda: RED in self.time_label_colours(wid), message="red digits after restart")
        self.assertNotIn(GREEN, self.time_label_colours(wid))


if __name__ == "__main__":
    harness.main()
