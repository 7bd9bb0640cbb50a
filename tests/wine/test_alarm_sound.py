"""The alarm's sound from the real qm-bbd.exe under Wine, as a user hears it: Wine's own PulseAudio driver
plays it into a PulseAudio of the test's own, whose null sink is recorded. It rings while the window is
open and falls silent at OK."""

import os
import sys
import time

import harness
from test_alarm import LEAD_SECONDS, NAME, NOTIFICATION_CAPTION, shown_time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import sound  # noqa: E402  (beside the Linux harness)

# Wine's driver buffers more than libcanberra does: the sound may reach the sink this much later.
WINE_LATENCY = 1.5


class AlarmSound(harness.WineTest):
    @classmethod
    def setUpClass(cls):
        sound.require_tools()
        super().setUpClass()

    def test_rings_while_the_window_is_open_and_ok_silences_it(self):
        server = sound.SoundServer()
        self.addCleanup(server.close)
        recorder = sound.Recorder(server)
        self.addCleanup(recorder.close)
        # A first start in a fresh prefix takes Wine far longer than any later one.
        self.close_clock(self.start_clock(PULSE_SERVER=server.address))
        second = int(time.time()) + LEAD_SECONDS
        clock = self.start_clock({
            "ENABLE_ALARMS_TICKBOX": "1", "ALARM_1_TICKBOX": "1", "ALARM_1_NAME_TEXTBOX": NAME,
            "ALARM_1_TIME_TEXTBOX": shown_time(second), "ALARM_1_DISPLAY_MESSAGE_TICKBOX": "1",
            "ALARM_1_MESSAGE_TEXTBOX": "Second cup"}, PULSE_SERVER=server.address)
        before = time.time()
        self.wine.wait_window(NOTIFICATION_CAPTION, timeout=second - time.time() + 10)
        shown = time.time()
        self.assertLess(recorder.level(before, second - 1), sound.SILENT, "sound before the alarm")
        harness.wait_until(lambda: time.time() > shown + 6, timeout=10, message="6 s of ringing")
        heard = recorder.first_heard(shown - 1, shown + 6)
        self.assertIsNotNone(heard, f"nothing heard; loudest RMS {recorder.level(shown - 1, shown + 6):.0f}")
        self.assertLessEqual(heard - shown, WINE_LATENCY, "the sound came late")
        # Still ringing late in those seconds: it loops.
        self.assertGreaterEqual(recorder.level(shown + 4, shown + 6), sound.HEARD, "the sound stopped by itself")

        self.wine.click(NOTIFICATION_CAPTION, *harness.x11.NOTIFICATION_OK_AT)
        answered = time.time()
        self.wine.wait_no_window(NOTIFICATION_CAPTION)
        harness.wait_until(lambda: time.time() > answered + WINE_LATENCY + 2, timeout=10, message="after OK")
        self.assertLess(recorder.level(answered + WINE_LATENCY, answered + WINE_LATENCY + 2), sound.SILENT,
                        "still ringing after OK")
        self.close_clock(clock)


if __name__ == "__main__":
    harness.main()
