"""The alarm's sound as a user hears it: the real qm-bbd playing into a PulseAudio of the test's own, whose
null sink is recorded (parec) and its level measured."""

import os
import signal
import time

import harness
from sound import HEARD, SILENT, Recorder, SoundServer, require_tools
from test_notification import CAPTION, alarm_store

# ALARM_NAME_TEXTBOX, in pixels of the client area (twips / 15).
NAME_AT = ((1440 + 5775 // 2) // 15, (600 + 465 // 2) // 15)


def wait_past(moment):
    harness.wait_until(lambda: time.time() > moment, timeout=max(1.0, moment - time.time() + 5),
                       message=f"{moment - time.time():.1f} s to pass")


class AlarmSound(harness.E2ETest):
    @classmethod
    def setUpClass(cls):
        require_tools()
        super().setUpClass()

    def setUp(self):
        super().setUp()
        self.server = SoundServer()
        self.addCleanup(self.server.close)
        self.recorder = Recorder(self.server)
        self.addCleanup(self.recorder.close)

    @staticmethod
    def sound_env(pulse_server):
        """The clock's environment for a sound server at `pulse_server`, without the harness's null device."""
        return {"PULSE_SERVER": pulse_server, "CANBERRA_DRIVER": None, "CANBERRA_DEVICE": None}

    def start_alarm(self, sound=None, pulse_server=None):
        """Starts the clock with slot 1 firing a few seconds ahead; returns (App, window id, when shown)."""
        store, fire_at = alarm_store(None)
        if sound is not None:
            store["ALARM_1_SOUND_TICKBOX"] = sound
        app = self.start_clock(store, env=self.sound_env(pulse_server or self.server.address))
        wid = self.x.wait_window(CAPTION, timeout=fire_at - time.time() + 10)
        return app, wid, time.time()

    def assert_heard(self, start, end, what):
        level = self.recorder.level(start, end)
        self.assertGreaterEqual(level, HEARD, f"{what}: loudest RMS {level:.0f}")

    def assert_silent(self, start, end, what):
        level = self.recorder.level(start, end)
        self.assertLess(level, SILENT, f"{what}: loudest RMS {level:.0f}")

    def test_rings_past_one_play_and_ok_silences_it(self):
        app, wid, shown = self.start_alarm()
        wait_past(shown + 1.2)
        heard = self.recorder.first_heard(shown - 0.5, shown + 1.0)
        self.assertIsNotNone(heard, f"nothing heard within 1 s of the window; loudest "
                                    f"{self.recorder.level(shown - 0.5, shown + 1.0):.0f}")
        # The freedesktop sound lasts about 6 s: still ringing 7 to 9 s later means it loops.
        wait_past(shown + 9.1)
        self.assert_heard(shown + 7, shown + 9, "7 to 9 s after the window opened")

        self.x.click(wid, *harness.NOTIFICATION_OK_AT)
        clicked = time.time()
        self.x.wait_no_window(CAPTION)
        wait_past(clicked + 3)
        self.assert_silent(clicked + 1, clicked + 3, "after OK")
        self.assertTrue(app.running())
        self.assertNotIn("alarm sound", app.stderr_text())

    def test_a_click_in_the_window_silences_it_and_the_window_stays(self):
        app, wid, shown = self.start_alarm()
        wait_past(shown + 2)
        self.assert_heard(shown, shown + 2, "before the click")
        self.x.click(wid, *NAME_AT)
        clicked = time.time()
        wait_past(clicked + 3)
        self.assert_silent(clicked + 1, clicked + 3, "after a click on the alarm's name")
        self.assertEqual(self.x.find_windows(CAPTION), [wid])
        self.assertTrue(app.running())

    def test_sound_unticked_is_silent(self):
        app, wid, shown = self.start_alarm(sound="0")
        wait_past(shown + 3)
        self.assert_silent(shown - 1, shown + 3, "a slot with Sound unticked")
        self.assertEqual(self.x.find_windows(CAPTION), [wid])
        self.assertTrue(app.running())

    def test_without_a_sound_server_the_alarm_still_shows_and_says_why_once(self):
        missing = "unix:" + os.path.join(self.server.dir, "no-such-socket")
        app, wid, shown = self.start_alarm(pulse_server=missing)
        # The clock goes on ticking: its window and the alarm's answer at once.
        self.x.click(wid, *NAME_AT)
        self.x.click(wid, *harness.NOTIFICATION_OK_AT)
        self.x.wait_no_window(CAPTION, timeout=3)
        lines = [line for line in app.stderr_text().splitlines() if "alarm sound" in line]
        self.assertEqual(len(lines), 1, app.stderr_text())
        self.assertTrue(lines[0].startswith("qm-bbd: "), lines[0])
        self.assertTrue(app.running())

    def test_a_missed_alarm_is_silent(self):
        # Stopped over the alarm's second for longer than the clock catches up: its window says missed.
        store, due = alarm_store(None, lead=9)
        due_text = time.strftime("%H:%M:%S", time.localtime(due))
        app = self.start_clock(store, env=self.sound_env(self.server.address))
        self.x.wait_window(harness.CLOCK_CAPTION)
        self.assertGreater(due - time.time(), 1, "the clock took too long to start for this alarm")
        os.kill(app.proc.pid, signal.SIGSTOP)
        try:
            wait_past(due + 65)
        finally:
            os.kill(app.proc.pid, signal.SIGCONT)
        caption = f"{CAPTION} - missed at {due_text}"
        wid = self.x.wait_window(caption, timeout=5)
        shown = time.time()
        wait_past(shown + 3)
        self.assert_silent(shown - 1, shown + 3, "a missed alarm's window")
        self.assertEqual(self.x.find_windows(caption), [wid])


if __name__ == "__main__":
    harness.main()
