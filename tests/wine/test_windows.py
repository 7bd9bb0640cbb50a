"""The settings, colours and alarm editor windows of the real qm-bbd.exe under Wine."""

import harness
from harness import CLOCK_CAPTION

SETTINGS_CAPTION = "QM - BBD - V3 - SETTINGS"
COLOURS_CAPTION = "QM-BBD - V3 - SET CLOCK COLORS"
EDITOR_CAPTION = "QM-BBD - V3 - ALARM SETTINGS"


def centre(left, top, width, height):
    """Client-area pixel at the centre of a control placed in twips."""
    return ((left + width // 2) // 15, (top + height // 2) // 15)


TIME_LABEL = centre(960, 120, 2355, 675)
COLORS_BUTTON = centre(240, 1080, 1695, 375)
ALARM_SETTINGS_BUTTON = centre(4080, 1080, 1815, 375)
RED_TEXT_PRESET = centre(1920, 1080, 735, 375)
COLOURS_OK = centre(3840, 2400, 1455, 615)
MASTER = (5520 // 15 + 7, (120 + 255 // 2) // 15)  # the indicator of the master tick box


class Windows(harness.WineTest):
    def open_settings(self):
        # The windows open below the clock, apart from each other.
        clock = self.start_clock({"MAIN-SETTINGS-Left": "1000", "MAIN-SETTINGS-Top": "4500",
                                  "COLORS-WINDOW-Left": "1000", "COLORS-WINDOW-Top": "7500",
                                  "ALARM-SETTINGS-Left": "1000", "ALARM-SETTINGS-Top": "7500"})
        self.wine.wait_window(CLOCK_CAPTION)
        self.wine.click(CLOCK_CAPTION, *TIME_LABEL, button=3)
        settings = self.wine.wait_window(SETTINGS_CAPTION)
        self.assertEqual(settings["outer"][:2], (67, 300))
        return clock

    def test_settings_open_from_the_clock_and_enter_confirms(self):
        clock = self.open_settings()
        # Opening it has already switched the enforcement off and said so.
        self.assertEqual(self.wine.read_settings().get("AlwaysOnTopTimer_TICKBOX"), "0")
        self.wine.key(SETTINGS_CAPTION, "Return")
        self.wine.wait_no_window(SETTINGS_CAPTION)
        stored = self.wine.read_settings()
        self.assertEqual(stored.get("AlwaysOnTop_TICKBOX"), "0")
        self.assertEqual(stored.get("MAIN-SETTINGS-Left"), "1000")
        self.assertEqual(stored.get("MAIN-SETTINGS-Top"), "4500")
        self.close_clock(clock)

    def test_colours_window_stores_the_chosen_colour(self):
        clock = self.open_settings()
        self.wine.click(SETTINGS_CAPTION, *COLORS_BUTTON)
        self.assertEqual(self.wine.wait_window(COLOURS_CAPTION)["outer"][:2], (67, 500))
        self.wine.click(COLOURS_CAPTION, *RED_TEXT_PRESET)
        self.wine.click(COLOURS_CAPTION, *COLOURS_OK)
        self.wine.wait_no_window(COLOURS_CAPTION)
        stored = self.wine.read_settings()
        self.assertEqual(stored.get("CLOCK_FORECOLOR"), "255")
        self.assertEqual(stored.get("CLOCK_BACKCOLOR"), "0")
        self.assertEqual(stored.get("COLORS-WINDOW-Top"), "7500")
        self.wine.close_window(SETTINGS_CAPTION)
        self.wine.wait_no_window(SETTINGS_CAPTION)
        self.close_clock(clock)

    def test_alarm_editor_stores_the_master_switch_at_once(self):
        clock = self.open_settings()
        self.wine.click(SETTINGS_CAPTION, *ALARM_SETTINGS_BUTTON)
        self.assertEqual(self.wine.wait_window(EDITOR_CAPTION)["outer"][:2], (67, 500))
        self.wine.click(EDITOR_CAPTION, *MASTER)
        harness.wait_until(lambda: self.wine.read_settings().get("ENABLE_ALARMS_TICKBOX") == "1",
                           message="ENABLE_ALARMS_TICKBOX=1 in the registry")
        self.wine.close_window(EDITOR_CAPTION)
        self.wine.wait_no_window(EDITOR_CAPTION)
        stored = self.wine.read_settings()
        self.assertEqual(stored.get("ALARM-SETTINGS-Left"), "1000")
        self.assertEqual(stored.get("ALARM-SETTINGS-Top"), "7500")
        self.wine.close_window(SETTINGS_CAPTION)
        self.wine.wait_no_window(SETTINGS_CAPTION)
        self.close_clock(clock)


if __name__ == "__main__":
    harness.main()
