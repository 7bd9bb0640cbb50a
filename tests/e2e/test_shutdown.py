"""The end of the program with windows open: on SIGTERM every window keeps what its close box keeps."""

import os
import signal
import time

import harness

NAME = "Shut-down"
NOTIFICATION_CAPTION = "QM-BBD - V3 - !!! ALARM NOTIFICATION - !!! - " + NAME
SETTINGS_CAPTION = "QM - BBD - V3 - SETTINGS"
EDITOR_CAPTION = "QM-BBD - V3 - ALARM SETTINGS"
LEAD_SECONDS = 8  # room to open the editor and move it before the alarm's second


def px(twips):
    return round(twips / 15)


CLOCK_TIME = (px(960 + 2355 / 2), px(120 + 675 / 2))
ALARM_SETTINGS_BUTTON = (px(4080 + 1815 / 2), px(1080 + 375 / 2))
AUTO_CLOSE_TICK = (px(1440) + 7, px(2400 + 495 / 2))


class ShutDown(harness.E2ETest):
    def move(self, wid, place):
        self.x.run("wmctrl", "-i", "-r", hex(wid), "-e", f"1,{place[0]},{place[1]},-1,-1")
        harness.wait_until(lambda: self.x.frame_geometry(wid)[:2] == place, message=f"window at {place}")

    def test_sigterm_keeps_the_places_of_the_open_windows_and_the_auto_close_choice(self):
        fire_at = int(time.time()) + LEAD_SECONDS
        app, clock_wid = self.start_clock_window({
            "ENABLE_ALARMS_TICKBOX": "1",
            "ALARM_1_TICKBOX": "1",
            "ALARM_1_NAME_TEXTBOX": NAME,
            "ALARM_1_TIME_TEXTBOX": time.strftime("%H:%M:%S", time.localtime(fire_at)),
            "ALARM_1_DISPLAY_MESSAGE_TICKBOX": "1",
            "ALARM_1_MESSAGE_AUTO_CLOSE_TICKBOX": "1",
        })
        self.x.right_click(clock_wid, *CLOCK_TIME)
        self.x.click(self.x.wait_window(SETTINGS_CAPTION), *ALARM_SETTINGS_BUTTON)
        editor = self.x.wait_window(EDITOR_CAPTION)
        self.move(editor, (200, 150))

        notification = self.x.wait_window(NOTIFICATION_CAPTION, timeout=fire_at - time.time() + 10)
        shown_at = time.time()
        self.x.click(notification, *AUTO_CLOSE_TICK)
        self.move(notification, (420, 380))
        # Unticked, the countdown stops: still open well after the 11 s it would have closed in.
        time.sleep(max(0.0, shown_at + 13 - time.time()))
        self.assertEqual(self.x.find_windows(NOTIFICATION_CAPTION), [notification])
        before = app.read_store()
        self.assertEqual(before.get("ALARM_1_MESSAGE_AUTO_CLOSE_TICKBOX"), "1")
        self.assertNotIn("ALARM-SETTINGS-Left", before)

        os.kill(app.proc.pid, signal.SIGTERM)
        self.assertEqual(app.wait_exit(), 0)
        saved = app.read_store()
        self.assertEqual(saved.get("ALARM_1-NOTIFICATION-MESSAGE-Left"), str(420 * 15))
        self.assertEqual(saved.get("ALARM_1-NOTIFICATION-MESSAGE-Top"), str(380 * 15))
        self.assertEqual(saved.get("ALARM_1_MESSAGE_AUTO_CLOSE_TICKBOX"), "0")
        self.assertEqual(saved.get("ALARM-SETTINGS-Left"), str(200 * 15))
        self.assertEqual(saved.get("ALARM-SETTINGS-Top"), str(150 * 15))
        self.assertEqual(saved.get("CLOCK-MAIN-Left"), "1000")
        # The settings window keeps nothing on close.
        self.assertNotIn("MAIN-SETTINGS-Left", saved)
        self.assertEqual(app.stderr_text(), "")

    def test_a_linked_hand_edited_store_keeps_its_link_and_its_bytes(self):
        # Kept in a dotfiles folder and linked, with lines in another encoding, a key given twice and
        # CR LF line ends.
        dotfiles = os.path.join(self.config_home, "dotfiles")
        os.makedirs(dotfiles)
        target = os.path.join(dotfiles, "clock.conf")
        hand_made = (b"# edited in Latin-1: caf\xe9\r\n"
                     b"ALARM_1_NAME_TEXTBOX=R\xe9veil\r\n"
                     b"CLOCK-MAIN-Left=300\r\n"
                     b"CLOCK-MAIN-Left=1500\r\n")
        with open(target, "wb") as f:
            f.write(hand_made)
        link = harness.store_path(self.config_home)
        os.makedirs(os.path.dirname(link), mode=0o700)
        os.symlink("../dotfiles/clock.conf", link)

        app, wid = self.start_clock_window()
        harness.wait_until(lambda: self.x.frame_geometry(wid)[:2] == (100, 67), message="the clock at 1500, 1000")
        self.move(wid, (120, 90))
        os.kill(app.proc.pid, signal.SIGTERM)
        self.assertEqual(app.wait_exit(), 0)

        self.assertEqual(os.readlink(link), "../dotfiles/clock.conf")
        with open(target, "rb") as f:
            self.assertEqual(f.read(), hand_made.replace(b"Left=1500", b"Left=1800") + b"CLOCK-MAIN-Top=1350\r\n")
        self.assertEqual(app.stderr_text(), "")


if __name__ == "__main__":
    harness.main()
