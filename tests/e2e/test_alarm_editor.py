"""The alarm editor on the real program: the master switch is stored at once, and OK makes a new
alarm fire on the running clock without a restart."""

import os
import shutil
import tempfile
import time

import harness

SETTINGS_CAPTION = "QM - BBD - V3 - SETTINGS"
EDITOR_CAPTION = "QM-BBD - V3 - ALARM SETTINGS"
LEAD_SECONDS = 12  # from the last look at the clock to the alarm's second: room to type and press OK


def px(twips):
    return round(twips / 15)


def centre(left, top, width, height):
    """Client-area pixel at the middle of a control placed in twips."""
    return px(left + width / 2), px(top + height / 2)


def tick_box(left, top, height):
    """Client-area pixel on the indicator of a tick box placed in twips."""
    return px(left) + 7, px(top + height / 2)


# Places from the windows' designs (twips); slot 1's group has its origin at 120, 600.
CLOCK_TIME = centre(960, 120, 2355, 675)
ALARM_SETTINGS_BUTTON = centre(4080, 1080, 1815, 375)
MASTER = tick_box(5520, 120, 255)
SLOT_1_TICK = tick_box(120 + 120, 600 + 240, 375)
SLOT_1_TIME = centre(120 + 2280, 600 + 240, 975, 285)
SLOT_1_RUN = tick_box(120 + 600, 600 + 600, 255)
SLOT_1_COMMAND = centre(120 + 600, 600 + 840, 5895, 285)
OK = centre(9120, 7320, 2655, 495)


class AlarmEditor(harness.E2ETest):
    def setUp(self):
        super().setUp()
        self.out = tempfile.mkdtemp(prefix="qmbbd-editor-")
        self.addCleanup(shutil.rmtree, self.out, True)

    def open_editor(self):
        clock, clock_wid = self.start_clock_window()
        self.x.right_click(clock_wid, *CLOCK_TIME)
        settings = self.x.wait_window(SETTINGS_CAPTION)
        self.x.click(settings, *ALARM_SETTINGS_BUTTON)
        return clock, self.x.wait_window(EDITOR_CAPTION)

    def replace_text(self, wid, at, text):
        self.x.click(wid, *at)
        self.x.key(wid, "ctrl+a")
        self.x.type_text(wid, text)

    def test_master_switch_is_stored_at_once_and_ok_arms_a_new_alarm_without_restart(self):
        clock, editor = self.open_editor()

        self.x.click(editor, *MASTER)
        harness.wait_until(lambda: clock.read_store().get("ENABLE_ALARMS_TICKBOX") == "1", timeout=2,
                           message="ENABLE_ALARMS_TICKBOX=1 in the store file")

        marker = os.path.join(self.out, "fired")
        self.x.click(editor, *SLOT_1_TICK)
        second = int(time.time()) + LEAD_SECONDS
        self.replace_text(editor, SLOT_1_TIME, time.strftime("%H:%M:%S", time.localtime(second)))
        self.x.click(editor, *SLOT_1_RUN)
        self.replace_text(editor, SLOT_1_COMMAND, f"/usr/bin/touch {marker}")
        self.assertFalse(os.path.exists(marker))
        self.x.click(editor, *OK)

        self.x.wait_no_window(EDITOR_CAPTION)
        self.assertLess(time.time(), second, "typing took longer than the lead; the alarm's second passed")
        stored = clock.read_store_once_written("ALARM_1_TICKBOX")
        self.assertEqual(stored.get("ALARM_1_TICKBOX"), "1")
        self.assertEqual(stored.get("ALARM_1_RUN_COMMAND_TICKBOX"), "1")
        self.assertEqual(stored.get("ALARM_1_RUN_COMMAND_TEXTBOX"), f"/usr/bin/touch {marker}")
        self.assertEqual(stored.get("ALARM_1_TIME_TEXTBOX"), time.strftime("%H:%M:%S", time.localtime(second)))

        harness.wait_until(lambda: os.path.exists(marker), timeout=second - time.time() + 3,
                           message="the committed alarm's command to run")
        # A file's time comes from the kernel's coarse clock, up to one tick (<= 10 ms) behind the real one.
        made = os.stat(marker).st_mtime
        self.assertGreaterEqual(made, second - 0.01, "the command ran before its second")
        self.assertLess(made, second + 1, f"the command ran {made - second:.3f} s after its second")
        self.assertTrue(clock.running())
        self.assertEqual(clock.stderr_text(), "")

    def test_close_box_keeps_the_master_switch_and_drops_other_edits(self):
        clock, editor = self.open_editor()
        self.x.click(editor, *MASTER)
        self.x.click(editor, *SLOT_1_TICK)
        self.replace_text(editor, SLOT_1_TIME, "12:34:56")
        self.x.close_window(editor)

        self.x.wait_no_window(EDITOR_CAPTION)
        stored = clock.read_store_once_written("ALARM-SETTINGS-Left")
        self.assertEqual(stored.get("ENABLE_ALARMS_TICKBOX"), "1")
        self.assertIn("ALARM-SETTINGS-Top", stored)
        self.assertNotIn("ALARM_1_TICKBOX", stored)
        self.assertNotIn("ALARM_1_TIME_TEXTBOX", stored)
        self.assertTrue(clock.running())


if __name__ == "__main__":
    harness.main()
