"""The clock window of the real qm-bbd.exe under Wine: its title, its place, staying on top, one clock."""

import hashlib
import tempfile

import harness
from harness import CLOCK_CAPTION

# 1000 twips at 15 twips a pixel, rounded: where fresh settings put the outer frame.
DEFAULT_CORNER = (67, 67)


class Clock(harness.WineTest):
    def test_fresh_clock_appears_at_its_place_and_an_unmoved_close_stores_it_exactly(self):
        clock = self.start_clock()
        win = self.wine.wait_window(CLOCK_CAPTION)
        self.assertEqual(win["outer"][:2], DEFAULT_CORNER)
        self.assertEqual(self.x.window_name(self.wine.x_window(CLOCK_CAPTION)), CLOCK_CAPTION)
        # The client area lies inside the frame that Windows reports.
        left, top, width, height = win["outer"]
        cx, cy, cw, ch = win["client"]
        self.assertTrue(left < cx and top < cy and cx + cw < left + width and cy + ch < top + height, win)

        self.close_clock(clock)
        settings = self.wine.read_settings()
        self.assertEqual(settings.get("CLOCK-MAIN-Left"), "1000")
        self.assertEqual(settings.get("CLOCK-MAIN-Top"), "1000")

        # Again from what it stored: the same place, not a few pixels further each start.
        clock = self.start_clock()
        self.assertEqual(self.wine.wait_window(CLOCK_CAPTION)["outer"][:2], DEFAULT_CORNER)
        self.close_clock(clock)
        self.assertEqual(self.wine.read_settings().get("CLOCK-MAIN-Top"), "1000")

    def test_a_second_start_brings_the_running_clock_forward_and_ends(self):
        clock = self.start_clock()
        self.wine.wait_window(CLOCK_CAPTION)
        again = self.start_clock()
        self.assertEqual(again.wait_exit(), 0)
        self.assertIn("a clock with these settings already runs", again.stderr_text())
        self.assertEqual(len(self.x.find_windows(CLOCK_CAPTION)), 1)
        self.assertIsNone(clock.proc.poll())
        self.close_clock(clock)

    def test_a_second_start_beside_a_clock_with_other_rights_asks_it_and_ends(self):
        # The claim of a clock run as administrator refuses a normal start (ERROR_ACCESS_DENIED); winprobe makes
        # it so with security descriptors, and stands in for that clock.
        location = harness.SETTINGS_KEY.lower().encode()
        name = "Local\\qm-bbd-" + hashlib.sha1(location).hexdigest()[:20]
        # (how the holder's event is made, what the start says, what the holder hears)
        for mode, line, heard in [((), "it is brought forward", "asked"),
                                  (("closed",), "could not be asked to come forward", "not asked")]:
            with self.subTest(mode or "open"), tempfile.TemporaryFile() as out:
                holder = self.wine.spawn(self.wine.probe_exe, "guard", name, "15", *mode, stdout=out)

                def said():
                    out.seek(0)
                    return out.read().decode().split()

                harness.wait_until(lambda: said() or holder.poll() is not None, message="the claim to be made")
                self.assertEqual(said(), ["guarding"])
                again = self.start_clock()
                self.assertEqual(again.wait_exit(), 0)
                said_by_start = [text for text in again.stderr_text().splitlines() if "already runs" in text]
                self.assertEqual(len(said_by_start), 1, again.stderr_text())
                self.assertIn(line, said_by_start[0])
                self.assertEqual(self.x.find_windows(CLOCK_CAPTION), [])
                self.assertEqual(holder.wait(timeout=30), 0)
                self.assertEqual(" ".join(said()[1:]), heard)

    def test_a_moved_clock_reopens_where_it_was_left(self):
        clock = self.start_clock({"CLOCK-MAIN-Left": "3000", "CLOCK-MAIN-Top": "2400"})
        self.assertEqual(self.wine.wait_window(CLOCK_CAPTION)["outer"][:2], (200, 160))
        # Moved by the window manager, as when the user drags it.
        self.x.run("xdotool", "windowmove", str(self.wine.x_window(CLOCK_CAPTION)), "300", "250")
        moved = harness.wait_until(lambda: (w := self.wine.window(CLOCK_CAPTION)) and w["outer"][:2] == (300, 250)
                                   and w, message="the clock to move")
        self.close_clock(clock)
        settings = self.wine.read_settings()
        self.assertEqual(settings.get("CLOCK-MAIN-Left"), str(moved["outer"][0] * 15))
        self.assertEqual(settings.get("CLOCK-MAIN-Top"), str(moved["outer"][1] * 15))

        clock = self.start_clock()
        self.assertEqual(self.wine.wait_window(CLOCK_CAPTION)["outer"], moved["outer"])
        self.close_clock(clock)

    def test_a_topmost_foreground_window_loses_its_topmost_place_to_the_clock_unless_the_shell_or_full_screen(self):
        clock = self.start_clock({"AlwaysOnTop_TICKBOX": "1"})
        self.wine.wait_window(CLOCK_CAPTION)
        # (what the rival is, what winprobe makes, its last line): within a few ticks of the enforcement.
        for name, kind, outcome in [("an ordinary window", (), "lost"),
                                    ("the taskbar", ("Shell_TrayWnd",), "kept"),
                                    ("the desktop", ("Progman",), "kept"),
                                    ("a full-screen window", ("fullscreen",), "kept"),
                                    ("a caption-less window shown maximised", ("maximised",), "kept"),
                                    ("a maximised window with a caption", ("maximised-caption",), "lost")]:
            with self.subTest(name):
                lines = self.wine.probe("rival", "4", *kind).splitlines()
                self.assertEqual(lines[0], "shown 1 1", "the rival window could not be made topmost and foreground")
                self.assertEqual(lines[-1], outcome)
                self.assertTrue(self.wine.window(CLOCK_CAPTION)["topmost"])
        self.close_clock(clock)


if __name__ == "__main__":
    harness.main()
