"""Every window of the real qm-bbd.exe under Wine has its designed client area, whatever caption Windows
draws: CTest runs this file with Wine's own metrics (wine_test_client_areas) and, in a Wine prefix of its own,
with captions as tall as Windows 10's (wine_tall_captions: QMBBD_WINE_CAPTION_PIXELS)."""

import os

import harness
from harness import CLOCK_CAPTION
from test_windows import (ALARM_SETTINGS_BUTTON, COLORS_BUTTON, COLOURS_CAPTION, EDITOR_CAPTION, SETTINGS_CAPTION,
                          TIME_LABEL, centre)

TEST_CAPTION = "QM-BBD - V3 - !!! ALARM TEST NOTIFICATION - MANUAL COMMAND ONLY - SETTINGS NOT SAVED !!!"
TALL_CAPTION = os.environ.get("QMBBD_WINE_CAPTION_PIXELS")
METRICS_KEY = r"HKCU\Control Panel\Desktop\WindowMetrics"
TEST_ALARM_WINDOW_BUTTON = centre(2160, 7320, 3015, 495)


class ClientAreas(harness.WineTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        if TALL_CAPTION:
            # Negative values are twips, as Windows itself writes them.
            for name in ("CaptionHeight", "SmCaptionHeight"):
                cls.wine.run("reg", "add", METRICS_KEY, "/v", name, "/d", str(-15 * int(TALL_CAPTION)), "/f")

    def assert_designed(self, caption, client):
        """The window's outer corner at 1000, 1000 twips and its client area the designed one, as Win32 says."""
        win = self.wine.wait_window(caption)
        self.assertEqual(win["outer"][:2], (67, 67), caption)
        self.assertEqual(win["client"][2:], client, caption)
        return win

    def test_the_clock_has_its_designed_client_area_and_an_unmoved_close_stores_it_exactly(self):
        clock = self.start_clock()
        win = self.assert_designed(CLOCK_CAPTION, (227, 60))
        if TALL_CAPTION:
            self.assertGreaterEqual(win["client"][1] - win["outer"][1], int(TALL_CAPTION), "the tall caption")
        self.close_clock(clock)
        settings = self.wine.read_settings()
        self.assertEqual((settings.get("CLOCK-MAIN-Left"), settings.get("CLOCK-MAIN-Top")), ("1000", "1000"))

    def test_every_other_window_has_its_designed_client_area(self):
        clock = self.start_clock()
        self.wine.wait_window(CLOCK_CAPTION)
        self.wine.click(CLOCK_CAPTION, *TIME_LABEL, button=3)
        self.assert_designed(SETTINGS_CAPTION, (561, 117))
        self.wine.click(SETTINGS_CAPTION, *COLORS_BUTTON)
        self.assert_designed(COLOURS_CAPTION, (610, 213))
        self.wine.close_window(COLOURS_CAPTION)
        self.wine.wait_no_window(COLOURS_CAPTION)
        self.wine.click(SETTINGS_CAPTION, *ALARM_SETTINGS_BUTTON)
        self.assert_designed(EDITOR_CAPTION, (906, 532))
        self.wine.click(EDITOR_CAPTION, *TEST_ALARM_WINDOW_BUTTON)
        self.assert_designed(TEST_CAPTION, (577, 203))
        for caption in (TEST_CAPTION, EDITOR_CAPTION, SETTINGS_CAPTION):
            self.wine.close_window(caption)
            self.wine.wait_no_window(caption)
        self.close_clock(clock)
        stored = self.wine.read_settings()
        # Closed by their close buttons: the settings window keeps nothing then, the others their places.
        for prefix in ("COLORS-WINDOW", "ALARM-SETTINGS", "ALARM-TEST-NOTIFICATION-MESSAGE"):
            self.assertEqual((stored.get(prefix + "-Left"), stored.get(prefix + "-Top")), ("1000", "1000"), prefix)


if __name__ == "__main__":
    harness.main()
