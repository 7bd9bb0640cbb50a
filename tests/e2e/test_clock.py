"""The clock window of the real program: caption, outer frame, taskbar, ticking display, saved place."""

import os
import random
import signal
import time

import harness

DEFAULT_FRAME = (67, 67, 229, 81)  # 1000, 1000 twips; client 227 x 60 and openbox's frame around it
LABEL = (64, 8, 157, 45)  # TIME_LABEL in the client area, pixels
BUTTON = (8, 8, 49, 41)  # QUILLOW_MARSHEN_BUTTON
SETTINGS_CAPTION = "QM - BBD - V3 - SETTINGS"
GREEN, BLACK = (0, 255, 0), (0, 0, 0)

# Every key of the store, as the program names them.
SLOT_FAMILIES = ("ALARM_{}_TICKBOX", "ALARM_{}_NAME_TEXTBOX", "ALARM_{}_TIME_TEXTBOX",
                 "ALARM_{}_DISPLAY_MESSAGE_TICKBOX", "ALARM_{}_MESSAGE_TEXTBOX", "ALARM_{}_RUN_COMMAND_TICKBOX",
                 "ALARM_{}_RUN_COMMAND_TEXTBOX", "ALARM_{}_MESSAGE_AUTO_CLOSE_TICKBOX", "RUN_HIDDEN_{}_TICKBOX")
PLACEMENTS = ["CLOCK-MAIN", "MAIN-SETTINGS", "COLORS-WINDOW", "ALARM-SETTINGS", "ALARM-TEST-NOTIFICATION-MESSAGE"] + [
    f"ALARM_{n}-NOTIFICATION-MESSAGE" for n in range(1, 11)]
CATALOGUE = (["AlwaysOnTop_TICKBOX", "AlwaysOnTopTimer_TICKBOX", "CLOCK_FORECOLOR", "CLOCK_BACKCOLOR",
              "MANUAL_TEXT_COLOR_TICKBOX", "MANUAL_BACKGROUND_COLOR_TICKBOX", "ENTER_TEXT_COLOR_TEXTBOX",
              "ENTER_BACKGROUND_COLOR_TEXTBOX", "ENABLE_ALARMS_TICKBOX"]
             + [family.format(n) for family in SLOT_FAMILIES for n in range(1, 11)]
             + [f"{prefix}-{side}" for prefix in PLACEMENTS for side in ("Left", "Top", "Width", "Height")])


class ClockWindow(harness.E2ETest):
    def label_shows_time(self, wid):
        """The label's colours on screen, and whether it shows digits (not the dashes of before the first tick)."""
        x, y, _, _ = self.x.client_geometry(wid)
        left, top, width, height = LABEL
        shot = self.x.screenshot()
        inside = shot.colours(x + left + 2, y + top + 2, width - 4, height - 4)
        # Dashes sit at mid-height only; digits reach into the upper third of the label.
        upper = shot.colours(x + left + 2, y + top + 4, width - 4, height // 3 - 4)
        return inside, GREEN in upper

    def close_and_wait(self, app, wid):
        self.x.close_window(wid)
        self.assertEqual(app.wait_exit(), 0)

    def test_fresh_store_places_the_frame_exactly_and_ticks_green_on_black(self):
        app, wid = self.start_clock_window()
        # Within a second of the window's appearance the label holds the time, green on black.
        harness.wait_until(lambda: self.label_shows_time(wid)[1], timeout=1.0, message="the time in the label")
        colours, _ = self.label_shows_time(wid)
        self.assertIn(GREEN, colours)
        self.assertIn(BLACK, colours)

        self.assertEqual(self.x.find_windows(harness.CLOCK_CAPTION), [wid])
        harness.wait_until(lambda: self.x.frame_geometry(wid) == DEFAULT_FRAME, timeout=2,
                           message=f"frame at {DEFAULT_FRAME}, is {self.x.frame_geometry(wid)}")
        self.assertIn("_NET_WM_STATE_SKIP_TASKBAR", self.x.wm_state(wid))

        self.close_and_wait(app, wid)
        self.assertEqual(app.read_store(), {"CLOCK-MAIN-Left": "1000", "CLOCK-MAIN-Top": "1000"})
        self.assertEqual(app.stderr_text(), "")

    def test_label_changes_every_second(self):
        _, wid = self.start_clock_window()
        x, y, _, _ = self.x.client_geometry(wid)
        left, top, width, height = LABEL

        def label_pixels():
            shot = self.x.screenshot()
            return b"".join(shot.data[((y + top + row) * shot.width + x + left) * 3:
                                      ((y + top + row) * shot.width + x + left + width) * 3]
                            for row in range(height))

        first = label_pixels()
        harness.wait_until(lambda: label_pixels() != first, timeout=2.5, message="the label to tick")

    def test_moved_window_opens_at_its_new_place_with_the_default_size(self):
        app, wid = self.start_clock_window()
        # _NET_MOVERESIZE_WINDOW with north-west gravity: the frame's corner goes to 300, 200.
        self.x.run("wmctrl", "-i", "-r", hex(wid), "-e", "1,300,200,-1,-1")
        harness.wait_until(lambda: self.x.frame_geometry(wid)[:2] == (300, 200), message="the clock to move")
        self.close_and_wait(app, wid)
        self.assertEqual(app.read_store(), {"CLOCK-MAIN-Left": "4500", "CLOCK-MAIN-Top": "3000"})

        app, wid = self.start_clock_window()
        harness.wait_until(lambda: self.x.frame_geometry(wid) == (300, 200, 229, 81), timeout=2,
                           message=f"frame at the new place, is {self.x.frame_geometry(wid)}")

    def test_shut_down_signal_closes_like_the_close_button(self):
        for signal_name, place in (("SIGTERM", (150, 100)), ("SIGHUP", (90, 300))):
            with self.subTest(signal=signal_name):
                app, wid = self.start_clock_window(store={})
                self.x.run("wmctrl", "-i", "-r", hex(wid), "-e", f"1,{place[0]},{place[1]},-1,-1")
                harness.wait_until(lambda: self.x.frame_geometry(wid)[:2] == place, message="the clock to move")
                os.kill(app.proc.pid, getattr(signal, signal_name))
                self.assertEqual(app.wait_exit(), 0)
                self.assertEqual(app.read_store(), {"CLOCK-MAIN-Left": str(place[0] * 15),
                                                    "CLOCK-MAIN-Top": str(place[1] * 15)})

    def test_stored_placement_is_honoured_and_an_unmoved_window_saves_it_back(self):
        cases = [
            ({"CLOCK-MAIN-Width": "4500"}, (67, 67, 296, 81), {"CLOCK-MAIN-Left": "1000", "CLOCK-MAIN-Top": "1000"}),
            ({"CLOCK-MAIN-Left": "-500", "CLOCK-MAIN-Top": "2001"}, (-33, 133, 229, 81),
             {"CLOCK-MAIN-Left": "-500", "CLOCK-MAIN-Top": "2001"}),
            ({"CLOCK-MAIN-Height": "1800", "CLOCK-MAIN-Top": "0"}, (67, 0, 229, 119),
             {"CLOCK-MAIN-Left": "1000", "CLOCK-MAIN-Top": "0"}),
        ]
        for stored, frame, saved in cases:
            with self.subTest(stored=stored):
                app, wid = self.start_clock_window(store=stored)
                harness.wait_until(lambda: self.x.frame_geometry(wid) == frame, timeout=2,
                                   message=f"frame {frame}, is {self.x.frame_geometry(wid)}")
                self.close_and_wait(app, wid)
                self.assertEqual(app.read_store(), {**stored, **saved})

    def test_a_clock_stored_off_the_desktop_comes_back_at_the_default_place(self):
        # Saved on a monitor right of this one, since unplugged: openbox alone would pull only a corner of
        # it into view. A size larger than the desktop would fill memory with a 32767 px square window.
        cases = [
            {"CLOCK-MAIN-Left": "24000", "CLOCK-MAIN-Top": "3000"},
            {"CLOCK-MAIN-Left": "1000", "CLOCK-MAIN-Top": "16000"},
            {"CLOCK-MAIN-Width": "1e308", "CLOCK-MAIN-Height": "1e308"},
        ]
        for stored in cases:
            with self.subTest(stored=stored):
                app, wid = self.start_clock_window(store=stored)
                harness.wait_until(lambda: self.x.frame_geometry(wid) == DEFAULT_FRAME, timeout=2,
                                   message=f"default frame, is {self.x.frame_geometry(wid)}")
                self.close_and_wait(app, wid)
                self.assertEqual(app.read_store(), {**stored, "CLOCK-MAIN-Left": "1000", "CLOCK-MAIN-Top": "1000"})
                self.assertEqual(len(app.stderr_text().splitlines()), 1, app.stderr_text())

    def test_a_store_of_random_texts_starts_with_the_defaults(self):
        seed = random.randrange(1 << 30)
        rng = random.Random(seed)
        alphabet = "abcxyzQ &=#\\\"'%$!?;:,.()[]{}<>|~-_/\t" + "äö€"
        # Texts that are no number: each starts with a letter or a sign that no conversion accepts.
        store = {key: rng.choice("xyzQ#%!") + "".join(rng.choice(alphabet + "0123456789")
                                                       for _ in range(rng.randrange(0, 30)))
                 for key in CATALOGUE}
        self.assertEqual(len(store), 159)
        app, wid = self.start_clock_window(store=store)
        harness.wait_until(lambda: self.x.frame_geometry(wid) == DEFAULT_FRAME, timeout=2,
                           message=f"default frame with seed {seed}, is {self.x.frame_geometry(wid)}")
        harness.wait_until(lambda: self.label_shows_time(wid)[1], timeout=2, message="the time in the label")
        colours, _ = self.label_shows_time(wid)
        self.assertIn(GREEN, colours, f"seed {seed}")
        self.assertIn(BLACK, colours, f"seed {seed}")
        self.assertTrue(app.running())
        self.close_and_wait(app, wid)

    def test_numbers_out_of_any_range_do_not_break_the_start(self):
        store = {"CLOCK-MAIN-Left": "1e30", "CLOCK-MAIN-Top": "-1e30", "CLOCK-MAIN-Width": "99999999999",
                 "CLOCK-MAIN-Height": "-5", "CLOCK_FORECOLOR": "-1", "CLOCK_BACKCOLOR": "4294967296",
                 "AlwaysOnTop_TICKBOX": "1e9"}
        app, wid = self.start_clock_window(store=store)
        self.assertTrue(app.running())
        self.close_and_wait(app, wid)

    def test_brand_button_and_enter_open_the_settings_window(self):
        _, wid = self.start_clock_window()
        left, top, width, height = BUTTON
        for press in (lambda: self.x.click(wid, left + width // 2, top + height // 2),
                      lambda: self.x.key(wid, "Return")):
            press()
            settings = self.x.wait_window(SETTINGS_CAPTION)
            self.x.close_window(settings)
            self.x.wait_no_window(SETTINGS_CAPTION)

    def test_a_minimize_is_undone(self):
        _, wid = self.start_clock_window()
        self.x.run("xdotool", "windowminimize", str(wid))
        harness.wait_until(lambda: "_NET_WM_STATE_HIDDEN" not in self.x.wm_state(wid) and self.x.is_viewable(wid),
                           timeout=3, message="the clock to come back")


if __name__ == "__main__":
    harness.main()
