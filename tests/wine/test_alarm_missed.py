"""A missed alarm of the real qm-bbd.exe under Wine: stopped over its second, the program shows the
alarm's window marked missed when it goes on; the command waits for RUN NOW."""

import os
import shutil
import signal
import tempfile
import time

import harness
from harness import CLOCK_CAPTION
from test_alarm import shown_time

NAME = "Meeting"
LEAD_SECONDS = 30  # from stopping the program to the alarm's second
STOPPED_SECONDS = 90


def windows_program(group):
    """The pid of qm-bbd.exe among the processes of the clock's process group: Wine runs it as a Linux
    process of its own, under the loader that wine-run.sh starts."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if os.getpgid(int(entry)) != group:
                continue
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                if b"qm-bbd.exe" in f.read():
                    return int(entry)
        except (OSError, ProcessLookupError):
            continue
    return None


class AlarmMissed(harness.WineTest):
    def setUp(self):
        super().setUp()
        self.out = tempfile.mkdtemp(prefix="qmbbd-wine-missed-")
        self.addCleanup(shutil.rmtree, self.out, True)

    def test_stopped_over_the_alarm_the_window_says_missed_and_run_now_runs_the_command(self):
        marker = os.path.join(self.out, "ran")
        # A first start in a fresh prefix takes Wine far longer than any later one.
        self.close_clock(self.start_clock())
        due = int(time.time()) + 15 + LEAD_SECONDS
        due_text = shown_time(due)
        clock = self.start_clock({
            "ENABLE_ALARMS_TICKBOX": "1",
            "ALARM_2_TICKBOX": "1",
            "ALARM_2_NAME_TEXTBOX": NAME,
            "ALARM_2_TIME_TEXTBOX": due_text,
            "ALARM_2_DISPLAY_MESSAGE_TICKBOX": "0",
            "ALARM_2_RUN_COMMAND_TICKBOX": "1",
            "ALARM_2_RUN_COMMAND_TEXTBOX": f"cmd /c echo x>> {harness.to_windows_path(marker)}",
            "RUN_HIDDEN_2_TICKBOX": "1",
            "ALARM_2_MESSAGE_AUTO_CLOSE_TICKBOX": "1",
        })
        self.wine.wait_window(CLOCK_CAPTION)
        pid = harness.wait_until(lambda: windows_program(clock.proc.pid), timeout=10,
                                 message="qm-bbd.exe's process")
        self.assertGreater(due - time.time(), 10, "the clock took too long to start for this alarm")

        os.kill(pid, signal.SIGSTOP)
        try:
            harness.wait_until(lambda: time.time() > due + STOPPED_SECONDS - LEAD_SECONDS,
                               timeout=STOPPED_SECONDS + 30, interval=0.5,
                               message="the stop to last past the alarm")
        finally:
            woke = time.time()
            os.kill(pid, signal.SIGCONT)

        caption = f"QM-BBD - V3 - !!! ALARM NOTIFICATION - !!! - {NAME} - missed at {due_text}"
        self.wine.x.wait_window(caption, timeout=5)
        self.assertLess(time.time() - woke, 2.0, "the missed alarm was reported late")
        self.assertFalse(os.path.exists(marker), "the missed alarm's command ran by itself")

        # RUN_NOW_BUTTON: 240, 2400 twips, 975 x 495.
        self.wine.click(caption, (240 + 975 // 2) // 15, (2400 + 495 // 2) // 15)
        harness.wait_until(lambda: os.path.exists(marker), timeout=10, message="RUN NOW to run the command")

        # Auto Close is stored on, yet the missed window waits for the user.
        time.sleep(20)
        self.assertIsNotNone(self.wine.window(caption))
        self.wine.close_window(caption)
        self.wine.wait_no_window(caption)
        self.close_clock(clock)
        self.assertEqual(self.wine.read_settings().get("ALARM_2_MESSAGE_AUTO_CLOSE_TICKBOX"), "1")


if __name__ == "__main__":
    harness.main()
