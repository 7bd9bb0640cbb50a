"""A firing alarm opens its notification window above the clock; Auto Close ends it 11 s later."""

import time

import harness

NAME = "Tea is ready"
CAPTION = "QM-BBD - V3 - !!! ALARM NOTIFICATION - !!! - " + NAME
LEAD_SECONDS = 5  # time for the clock to start before the alarm's second comes


def alarm_store(auto_close, lead=LEAD_SECONDS):
    """Slot 1 armed for a second a few seconds ahead, with its message displayed; returns (store, epoch)."""
    fire_at = int(time.time()) + lead
    store = {
        "ENABLE_ALARMS_TICKBOX": "1",
        "ALARM_1_TICKBOX": "1",
        "ALARM_1_NAME_TEXTBOX": NAME,
        "ALARM_1_TIME_TEXTBOX": time.strftime("%H:%M:%S", time.localtime(fire_at)),
        "ALARM_1_DISPLAY_MESSAGE_TICKBOX": "1",
        "ALARM_1_MESSAGE_TEXTBOX": "Second cup",
    }
    if auto_close is not None:
        store["ALARM_1_MESSAGE_AUTO_CLOSE_TICKBOX"] = auto_close
    return store, fire_at


class Notification(harness.E2ETest):
    def wait_notification(self, fire_at):
        wid = self.x.wait_window(CAPTION, timeout=fire_at - time.time() + 10)
        shown_at = time.time()
        # Within the alarm's second, give or take the polling.
        self.assertGreaterEqual(shown_at, fire_at - 0.2)
        self.assertLess(shown_at, fire_at + 1.5)
        return wid, shown_at

    def assert_above(self, lower_wid, wid):
        stacking = self.x.root_property("_NET_CLIENT_LIST_STACKING") or []
        self.assertIn(lower_wid, stacking)
        self.assertIn(wid, stacking)
        self.assertGreater(stacking.index(wid), stacking.index(lower_wid), "notification below another window")

    def test_auto_close_ends_the_window_eleven_seconds_later_and_stores_its_place(self):
        store, fire_at = alarm_store("1")
        app, clock_wid = self.start_clock_window(store)
        wid, shown_at = self.wait_notification(fire_at)

        self.assertEqual(self.x.frame_geometry(wid)[:2], (67, 67))  # 1000, 1000 twips
        self.assert_above(clock_wid, wid)
        # Still above after some rounds of the clock's own always-on-top enforcement.
        time.sleep(3)
        self.assert_above(clock_wid, wid)

        harness.wait_until(lambda: not self.x.find_windows(CAPTION), timeout=15, interval=0.1,
                           message="the notification to close itself")
        closed_after = time.time() - shown_at
        self.assertGreater(closed_after, 10 - 0.5)
        self.assertLess(closed_after, 12 + 0.5)

        saved = app.read_store_once_written("ALARM_1-NOTIFICATION-MESSAGE-Left")
        self.assertEqual(saved.get("ALARM_1-NOTIFICATION-MESSAGE-Left"), "1000")
        self.assertEqual(saved.get("ALARM_1-NOTIFICATION-MESSAGE-Top"), "1000")
        self.assertEqual(saved.get("ALARM_1_MESSAGE_AUTO_CLOSE_TICKBOX"), "1")
        self.assertNotIn("ALARM_1-NOTIFICATION-MESSAGE-Width", saved)
        self.assertTrue(app.running())

    def test_without_auto_close_the_window_waits_for_ok(self):
        store, fire_at = alarm_store(None)
        app, clock_wid = self.start_clock_window(store)
        wid, _ = self.wait_notification(fire_at)

        time.sleep(13)
        self.assertEqual(self.x.find_windows(CAPTION), [wid])
        self.assert_above(clock_wid, wid)

        self.x.click(wid, *harness.NOTIFICATION_OK_AT)
        self.x.wait_no_window(CAPTION)

        saved = app.read_store_once_written("ALARM_1_MESSAGE_AUTO_CLOSE_TICKBOX")
        self.assertEqual(saved.get("ALARM_1_MESSAGE_AUTO_CLOSE_TICKBOX"), "0")
        self.assertEqual(saved.get("ALARM_1-NOTIFICATION-MESSAGE-Left"), "1000")
        self.assertTrue(app.running())
        self.assertEqual(self.x.find_windows(harness.CLOCK_CAPTION), [clock_wid])

    def test_opens_above_the_settings_window_open_at_the_time(self):
        store, fire_at = alarm_store("1", lead=LEAD_SECONDS + 4)
        app, clock_wid = self.start_clock_window(store)
        before = set(self.x.client_windows())
        self.x.right_click(clock_wid, (960 + 2355 // 2) // 15, (120 + 675 // 2) // 15)  # TIME_LABEL
        settings_wid = harness.wait_until(lambda: [w for w in self.x.client_windows() if w not in before],
                                          message="the settings window")[0]
        wid, _ = self.wait_notification(fire_at)
        self.assert_above(settings_wid, wid)
        self.assert_above(clock_wid, wid)
        self.x.wait_no_window(CAPTION, timeout=14)
        self.assertEqual(app.read_store_once_written("ALARM_1_MESSAGE_AUTO_CLOSE_TICKBOX").get(
            "ALARM_1_MESSAGE_AUTO_CLOSE_TICKBOX"), "1")
        self.assertIn(settings_wid, self.x.client_windows())


if __name__ == "__main__":
    harness.main()
