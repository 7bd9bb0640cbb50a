"""An alarm whose second passes while the clock is stopped: its window says so when the clock goes on, and
its command waits for RUN NOW."""

import os
import shutil
import signal
import tempfile
import time

import harness

HELPER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "append_time.sh")
NAME = "Meeting"
LEAD_SECONDS = 30  # from stopping the clock to the alarm's second
STOPPED_SECONDS = 90


class AlarmMissed(harness.E2ETest):
    def setUp(self):
        super().setUp()
        self.out = tempfile.mkdtemp(prefix="qmbbd-missed-")
        self.addCleanup(shutil.rmtree, self.out, True)

    def test_stopped_over_the_alarm_the_window_says_missed_and_run_now_runs_the_command(self):
        marker = os.path.join(self.out, "ran")
        due = int(time.time()) + 4 + LEAD_SECONDS
        due_text = time.strftime("%H:%M:%S", time.localtime(due))
        # "Display Message" off: a missed alarm gets its window anyway, so its command can be started.
        store = {
            "ENABLE_ALARMS_TICKBOX": "1",
            "ALARM_2_TICKBOX": "1",
            "ALARM_2_NAME_TEXTBOX": NAME,
            "ALARM_2_TIME_TEXTBOX": due_text,
            "ALARM_2_DISPLAY_MESSAGE_TICKBOX": "0",
            "ALARM_2_RUN_COMMAND_TICKBOX": "1",
            "ALARM_2_RUN_COMMAND_TEXTBOX": f'"{HELPER}" "{marker}"',
            "RUN_HIDDEN_2_TICKBOX": "1",
            "ALARM_2_MESSAGE_AUTO_CLOSE_TICKBOX": "1",
        }
        app, _ = self.start_clock_window(store)
        self.assertGreater(due - time.time(), 20, "the clock took too long to start for this alarm")

        os.kill(app.proc.pid, signal.SIGSTOP)
        try:
            harness.wait_until(lambda: time.time() > due + STOPPED_SECONDS - LEAD_SECONDS,
                               timeout=STOPPED_SECONDS + 10, interval=0.5,
                               message="the stop to last past the alarm")
        finally:
            woke = time.time()
            os.kill(app.proc.pid, signal.SIGCONT)

        caption = f"QM-BBD - V3 - !!! ALARM NOTIFICATION - !!! - {NAME} - missed at {due_text}"
        wid = self.x.wait_window(caption, timeout=5)
        self.assertLess(time.time() - woke, 2.0, "the missed alarm was reported late")
        self.assertFalse(os.path.exists(marker), "the missed alarm's command ran by itself")

        # RUN_NOW_BUTTON: 240, 2400 twips, 975 x 495.
        self.x.click(wid, (240 + 975 // 2) // 15, (2400 + 495 // 2) // 15)
        harness.wait_until(lambda: os.path.exists(marker), timeout=5, message="RUN NOW to run the command")

        # Auto Close is stored on, yet the missed window waits for the user; the choice stays stored.
        time.sleep(20)
        self.assertEqual(self.x.find_windows(caption), [wid])
        with open(marker, encoding="ascii") as f:
            self.assertEqual(len(f.read().split()), 1)
        self.x.click(wid, *harness.NOTIFICATION_OK_AT)
        self.x.wait_no_window(caption)
        saved = app.read_store_once_written("ALARM_2-NOTIFICATION-MESSAGE-Left")
        self.assertEqual(saved.get("ALARM_2_MESSAGE_AUTO_CLOSE_TICKBOX"), "1")
        self.assertTrue(app.running())


if __name__ == "__main__":
    harness.main()
