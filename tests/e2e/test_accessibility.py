"""The real program as a screen reader finds it: on the desktop's accessibility bus (AT-SPI, Qt's bridge),
its tree read with pyatspi the way Orca reads it, and driven from the keyboard alone (xdotool keys)."""

import os
import shutil
import tempfile
import time

import a11y  # first: it starts this file again in a D-Bus session with the accessibility bus
import harness
from a11y import COLOURS, EDITOR, NOTIFICATION, SETTINGS, TEST_WINDOW, has, key_of, pump, pyatspi, walk

# Each window's keyboard order, by what a screen reader says; a control in a slot's group is (group, name).
SETTINGS_ORDER = ["OK", "Always On Top", "Alarm Settings", "Clock Colors"]
COLOURS_ORDER = (["OK"]
                 + [f"Text colour {c}" for c in
                    "black green white blue pink yellow cyan red purple orange".split()]
                 + [f"Background colour {c}" for c in
                    "white black yellow red orange blue green pink cyan purple".split()])


def slot_order(n):
    group = f"Alarm {n}"
    return [(group, name) for name in (f"Enable alarm {n}", f"Alarm {n} name", f"Alarm {n} time", "Display Message",
                                       f"Alarm {n} message", "Auto Close", f"Alarm {n} number", "Run Command",
                                       "Run Hidden", "Sound", f"Alarm {n} command")]


EDITOR_ORDER = ["OK", "Enable Alarms"] + [c for n in range(1, 11) for c in slot_order(n)] + [
    "Test Alarm Notification Window"]
# The notification's order with the disabled controls skipped: a slot window's Run Command and Run Hidden
# ticks, START while Auto Close is off; the test window's RUN NOW and Run Hidden while Run Command is off.
_NOTIFICATION_HEAD = ["Alarm message", "OK", "Auto Close", "Alarm name", "Command line"]
_NOTIFICATION_MIDDLE = ["Left alarm marks", "Auto close caption", "Auto close countdown", "Right alarm marks"]
_NOTIFICATION_TAIL = ["Left alarm number", "Right alarm number"]
# A slot's window ends with its snooze and the minutes list, which is named by its value on Linux and
# labelled by the "minutes" after it, whose accessible name is "Snooze minutes".
SLOT_NOTIFICATION_ORDER = (_NOTIFICATION_HEAD + _NOTIFICATION_MIDDLE + ["RUN NOW"] + _NOTIFICATION_TAIL
                           + ["Snooze", "10"])
TEST_NOTIFICATION_ORDER = _NOTIFICATION_HEAD + ["Run Command"] + _NOTIFICATION_MIDDLE + _NOTIFICATION_TAIL


class Accessibility(a11y.AccessibleDesktop):
    def setUp(self):
        super().setUp()
        self.events = []
        self.addCleanup(pyatspi.Registry.deregisterEventListener, self._on_event, "object", "window", "focus")
        pyatspi.Registry.registerEventListener(self._on_event, "object", "window", "focus")

    def _on_event(self, event):
        try:
            role = event.source.getRole() if event.source else None
        except Exception:  # the object may be gone by now
            role = None
        self.events.append((event.type, role))

    # -- the program as the screen reader sees it

    def focused(self, caption):
        """What the screen reader would say has the keyboard in the window, or None."""
        pump()
        for node, group in walk(self.window(caption)):
            if has(node, pyatspi.STATE_FOCUSED):
                return key_of(node, group)
        return None

    def wait_focus(self, caption, expected):
        harness.wait_until(lambda: self.focused(caption) == expected, timeout=5,
                           message=f"{expected!r} to have the focus (has {self.focused(caption)!r})")

    def check_names(self, caption):
        """Every focusable control has a name, unique in its window or in its named group; returns them."""
        seen = []
        for node, group in walk(self.window(caption)):
            if not has(node, pyatspi.STATE_FOCUSABLE):
                continue
            self.assertTrue(node.name, f"an unnamed {node.getRoleName()} in {caption!r} (group {group!r})")
            seen.append(key_of(node, group))
        repeated = {name for name in seen if seen.count(name) > 1}
        self.assertFalse(repeated, f"names used twice in {caption!r}")
        return seen

    def check_tab_order(self, wid, caption, order):
        """Tab from the first control through `order` and round to the first again."""
        self.wait_focus(caption, order[0])
        self.x.activate(wid)
        for expected in order[1:] + order[:1]:
            self.x.run("xdotool", "key", "Tab")
            self.wait_focus(caption, expected)

    def check_snooze_minutes(self, caption):
        """The snooze's list is labelled "Snooze minutes", says what it does with its choice, and its choices
        are read in full."""
        combos = [node for node, _ in walk(self.window(caption)) if node.getRole() == pyatspi.ROLE_COMBO_BOX]
        self.assertEqual(len(combos), 1)
        labels = [rel.getTarget(0).name for rel in combos[0].getRelationSet()
                  if rel.getRelationType() == pyatspi.RELATION_LABELLED_BY]
        self.assertEqual(labels, ["Snooze minutes"])
        self.assertEqual(combos[0].description, "Snooze for 10 minutes")
        choices = []
        stack = [combos[0]]
        while stack:
            node = stack.pop()
            choices += [node.getChildAtIndex(i).name for i in range(node.childCount)]
            stack += [node.getChildAtIndex(i) for i in range(node.childCount)]
        for minutes in (5, 10, 15, 30, 60):
            self.assertIn(f"{minutes} minutes", choices)

    def type(self, text):
        self.x.run("xdotool", "key", "ctrl+a")
        self.x.run("xdotool", "type", "--delay", "20", text)

    # -- the tests

    def test_every_window_names_its_controls_leaves_out_hidden_ones_and_tabs_in_its_order(self):
        store = {"ENABLE_ALARMS_TICKBOX": "1"}
        for n in range(1, 11):
            store.update({f"ALARM_{n}_TICKBOX": "1", f"ALARM_{n}_DISPLAY_MESSAGE_TICKBOX": "1",
                          f"ALARM_{n}_RUN_COMMAND_TICKBOX": "1", f"ALARM_{n}_TIME_TEXTBOX": "--"})
        app, clock = self.start(store)

        self.assertEqual(self.check_names(harness.CLOCK_CAPTION), ["Settings", "Time"])
        self.assertEqual(self.window(harness.CLOCK_CAPTION).getRole(), pyatspi.ROLE_FRAME)
        self.x.key(clock, "Return")
        settings = self.x.wait_window(SETTINGS)
        names = self.check_names(SETTINGS)
        self.assertEqual(sorted(names), sorted(SETTINGS_ORDER))
        self.check_tab_order(settings, SETTINGS, SETTINGS_ORDER)

        self.keys("Tab", "Tab", "Return")  # OK, Always On Top, Alarm Settings
        editor = self.x.wait_window(EDITOR)
        self.assertEqual(len(self.check_names(EDITOR)), len(EDITOR_ORDER))
        self.check_tab_order(editor, EDITOR, EDITOR_ORDER)

        self.keys("shift+Tab", "Return")  # back from OK to the test button
        test_window = self.x.wait_window(TEST_WINDOW)
        self.assertEqual(self.window(TEST_WINDOW).getRole(), pyatspi.ROLE_ALERT)
        self.check_names(TEST_WINDOW)
        self.check_tab_order(test_window, TEST_WINDOW, TEST_NOTIFICATION_ORDER)
        self.keys("Tab", "Return")  # OK
        self.x.wait_no_window(TEST_WINDOW)

        self.x.key(editor, "Escape")
        self.x.wait_no_window(EDITOR)
        self.x.key(settings, "Tab", "Return")  # from Alarm Settings, which keeps the focus, to Clock Colors
        colours = self.x.wait_window(COLOURS)
        self.assertEqual(sorted(self.check_names(COLOURS)), sorted(COLOURS_ORDER))
        self.check_tab_order(colours, COLOURS, COLOURS_ORDER)
        self.x.key(colours, "Escape")
        self.x.wait_no_window(COLOURS)
        self.x.key(settings, "Escape")
        self.x.wait_no_window(SETTINGS)
        stored = app.read_store()
        self.assertIn("COLORS-WINDOW-Left", stored)  # what the colours window's close box keeps
        self.assertNotIn("MAIN-SETTINGS-Left", stored)  # the settings window's close box keeps nothing
        self.assertTrue(app.running())

    def test_the_clock_reads_the_time_when_asked_and_says_nothing_each_second(self):
        app, clock = self.start()
        label = next(node for node, _ in walk(self.window(harness.CLOCK_CAPTION)) if node.name == "Time")
        self.assertEqual(label.getRole(), pyatspi.ROLE_TEXT)
        self.assertTrue(has(label, pyatspi.STATE_READ_ONLY))
        pump(0.5)
        self.events.clear()
        first = label.queryText().getText(0, -1)
        pump(3.2)
        later = label.queryText().getText(0, -1)
        self.assertRegex(first, r"^\d\d:\d\d:\d\d$")
        self.assertNotEqual(first, later)
        self.assertEqual(self.events, [], "events while the clock ticked")
        self.assertEqual(label.name, "Time")
        self.assertTrue(app.running())

    def test_a_notification_opens_as_an_alert_and_tabs_in_its_order(self):
        second = int(time.time()) + 6
        app, clock = self.start(a11y.alarm_store(4, second, "Tea", "The kettle is on", ALARM_4_RUN_COMMAND_TICKBOX="1",
                                                 RUN_HIDDEN_4_TICKBOX="1", ALARM_4_RUN_COMMAND_TEXTBOX="true"))
        self.program()
        pump(0.5)
        self.events.clear()
        wid = self.x.wait_window(NOTIFICATION + "Tea", timeout=second - time.time() + 5)
        alert = self.window(NOTIFICATION + "Tea")
        self.assertEqual(alert.getRole(), pyatspi.ROLE_ALERT)
        self.assertEqual(alert.description, "Tea\nThe kettle is on")
        pump(0.5)
        self.assertIn(("object:state-changed:showing", pyatspi.ROLE_ALERT), self.events)
        # The design gives it the keyboard: its message is what the reader says first.
        self.wait_focus(NOTIFICATION + "Tea", "Alarm message")
        self.check_names(NOTIFICATION + "Tea")
        self.check_snooze_minutes(NOTIFICATION + "Tea")
        self.check_tab_order(wid, NOTIFICATION + "Tea", SLOT_NOTIFICATION_ORDER)
        self.assertTrue(app.running())

    def test_the_keyboard_alone_sets_commits_and_closes_an_alarm(self):
        out = tempfile.mkdtemp(prefix="qmbbd-a11y-")
        self.addCleanup(shutil.rmtree, out, True)
        marker = os.path.join(out, "fired")
        app, clock = self.start()
        self.program()
        self.x.key(clock, "Return")
        self.x.wait_window(SETTINGS)
        self.wait_focus(SETTINGS, "OK")
        self.keys("Tab", "Tab", "Return")
        self.x.wait_window(EDITOR)
        self.wait_focus(EDITOR, "OK")

        second = int(time.time()) + 30
        self.keys("Tab", "space")
        self.wait_focus(EDITOR, "Enable Alarms")
        harness.wait_until(lambda: app.read_store().get("ENABLE_ALARMS_TICKBOX") == "1", timeout=3,
                           message="the master switch stored at once")
        self.keys("Tab", "space", "Tab")
        self.wait_focus(EDITOR, ("Alarm 1", "Alarm 1 name"))
        self.type("Tea")
        self.keys("Tab")
        self.type(time.strftime("%H:%M:%S", time.localtime(second)))
        self.keys("Tab", "space", "Tab")
        self.wait_focus(EDITOR, ("Alarm 1", "Alarm 1 message"))
        self.type("The kettle is on")
        # Auto Close, number, Run Command, Run Hidden, Sound
        self.keys("Tab", "Tab", "Tab", "space", "Tab", "space", "Tab", "Tab")
        self.wait_focus(EDITOR, ("Alarm 1", "Alarm 1 command"))
        self.type(f"/usr/bin/touch {marker}")
        self.keys(*["shift+Tab"] * 12)
        self.wait_focus(EDITOR, "OK")
        self.keys("Return")
        self.x.wait_no_window(EDITOR)
        self.assertLess(time.time(), second, "the keys took longer than the lead; the alarm's second passed")
        stored = app.read_store_once_written("ALARM_1_TICKBOX")
        for key, value in (("ALARM_1_TICKBOX", "1"), ("ALARM_1_NAME_TEXTBOX", "Tea"),
                           ("ALARM_1_DISPLAY_MESSAGE_TICKBOX", "1"), ("ALARM_1_RUN_COMMAND_TICKBOX", "1"),
                           ("RUN_HIDDEN_1_TICKBOX", "1"), ("ALARM_1_RUN_COMMAND_TEXTBOX", f"/usr/bin/touch {marker}")):
            self.assertEqual(stored.get(key), value, key)
        self.x.key(self.x.wait_window(SETTINGS), "Escape")
        self.x.wait_no_window(SETTINGS)

        caption = NOTIFICATION + "Tea"
        self.x.wait_window(caption, timeout=second - time.time() + 5)
        harness.wait_until(lambda: os.path.exists(marker), timeout=3, message="the alarm's command to run")
        self.wait_focus(caption, "Alarm message")
        self.keys("Tab")
        self.wait_focus(caption, "OK")
        self.keys("Return")
        self.x.wait_no_window(caption)
        app.read_store_once_written("ALARM_1-NOTIFICATION-MESSAGE-Left")
        self.assertTrue(app.running())
        self.assertEqual(app.stderr_text(), "")


if __name__ == "__main__":
    harness.main()
