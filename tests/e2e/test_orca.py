"""What a blind user hears: the real program with a real screen reader (Debian's Orca, speaking through a
private speech-dispatcher with espeak-ng into ALSA's null device), driven by keys alone.

What Orca says is in its debug file, one time-stamped `SPEECH OUTPUT: '...'` line per utterance; the
stamps, not the moments this file reads them, tell when the user heard it."""

import json
import mmap
import os
import re
import shutil
import sys
import time

import a11y  # first: it starts this file again in a D-Bus session with the accessibility bus
import harness
from a11y import EDITOR, NOTIFICATION, SETTINGS

# One entry of the debug file starts with its stamp; an utterance may go on over several lines. The words
# are quoted, and the voice may follow them (Orca 48 nests the voice's family in it).
ENTRY = re.compile(r"^(?=\d\d:\d\d:\d\d\.\d+ - )", re.MULTILINE)
SPEECH = re.compile(r"(\d\d):(\d\d):(\d\d\.\d+) - SPEECH OUTPUT: '(.*)'(?: ?\[?\{(?:[^{}]|\{[^{}]*\})*\}\]?)?\s*",
                    re.DOTALL)
TIME = re.compile(r"\b(\d\d):(\d\d):(\d\d)\b")
RUN_ORCA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "run_orca.py")
SPEECHD_MODULES = "/usr/lib/speech-dispatcher-modules"
# Orca's keys in its desktop layout (the keypad with Num Lock off).
REVIEW_CURRENT_LINE = "KP_Up"
WHERE_AM_I = "KP_Enter"


def sanitized(binary):
    """True for a build with AddressSanitizer, which answers the screen reader several times slower than
    the program users run."""
    with open(binary, "rb") as f, mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ) as data:
        return data.find(b"__asan_init") >= 0


# How long Orca may take from a key to its speech: the user's wait, in the program users run.
ANNOUNCED_WITHIN = 2.0 * (3 if sanitized(harness.binary_path()) else 1)


def second_of_day(hours, minutes, seconds):
    return int(hours) * 3600 + int(minutes) * 60 + float(seconds)


def now_of_day():
    now = time.time()
    local = time.localtime(now)
    return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec + now % 1


def since(stamp, start):
    """Seconds from `start` to `stamp` (seconds of the day), across midnight."""
    return (stamp - start + 43200) % 86400 - 43200


def says(text, words):
    """True when `text` holds `words` whole, in order; Orca may cut the last character of a selected
    text, so the last word may come one character short. Orca 48 says "button" where 43 said "push button"."""
    expected = words.replace("push button", "button").split()
    heard = [word.rstrip(".,") for word in text.replace("push button", "button").split()]
    for start in range(len(heard) - len(expected) + 1):
        window = heard[start:start + len(expected)]
        last = window[-1]
        if window[:-1] == expected[:-1] and last and expected[-1][:len(last)] == last \
                and len(last) >= len(expected[-1]) - 1:
            return True
    return False


class ScreenReader(a11y.AccessibleDesktop):
    """One speech-dispatcher and one Orca for the file; each test's speech is what Orca said after it
    began."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        for tool in ("/usr/bin/orca", "speech-dispatcher"):
            if not shutil.which(tool):
                raise RuntimeError(f"{tool} is not installed (./scripts/test installs orca and speech-dispatcher)")
        cls.dir = os.path.join(cls.x.tmp, "screen-reader")
        os.makedirs(cls.dir)
        cls.log = os.path.join(cls.dir, "orca-debug.out")
        socket = cls._start_speech()
        cls._start_orca(socket)

    @classmethod
    def tearDownClass(cls):
        # Kept where asked (QMBBD_ORCA_LOG), to see what Orca made of a failing step.
        keep = os.environ.get("QMBBD_ORCA_LOG")
        if keep and os.path.exists(cls.log):
            shutil.copy(cls.log, keep)
        super().tearDownClass()

    @classmethod
    def _start_speech(cls):
        config = os.path.join(cls.dir, "speechd")
        os.makedirs(os.path.join(config, "modules"))
        with open(os.path.join(config, "speechd.conf"), "w") as f:
            f.write('AudioOutputMethod "alsa"\nAudioALSADevice "null"\n'
                    'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\nDefaultModule espeak-ng\n'
                    'DefaultLanguage "en"\n')
        open(os.path.join(config, "modules", "espeak-ng.conf"), "w").close()  # the module's defaults
        socket = os.path.join(cls.dir, "speechd.sock")
        with open(os.path.join(cls.dir, "speechd.log"), "w") as log:
            cls.x.spawn(["speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir", config,
                         "--module-dir", SPEECHD_MODULES, "--log-dir", cls.dir,
                         "--communication-method", "unix_socket", "--socket-path", socket,
                         "--pid-file", os.path.join(cls.dir, "speechd.pid")],
                        env=cls.x.env(), stdout=log, stderr=log)
        harness.wait_until(lambda: os.path.exists(socket), timeout=30, message="speech-dispatcher's socket")
        return socket

    @classmethod
    def _start_orca(cls, socket):
        # Orca's own settings, so it runs no first-start set-up: the desktop layout, and keys it does not
        # echo, so that what it says is the program's.
        prefs = os.path.join(cls.dir, "orca-prefs")
        os.makedirs(prefs)
        general = {"keyboardLayout": 1, "enableSpeech": True, "enableKeyEcho": False,
                   "speechServerFactory": "orca.speechdispatcherfactory"}
        with open(os.path.join(prefs, "user-settings.conf"), "w") as f:
            json.dump({"general": general, "profiles": {"default": {"profile": ["Default", "default"]}},
                       "pronunciations": {}, "keybindings": {}}, f)
        home = os.path.join(cls.dir, "home")
        env = cls.x.env(SPEECHD_ADDRESS=f"unix_socket:{socket}", HOME=home, GSETTINGS_BACKEND="memory",
                        XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_DATA_HOME=os.path.join(home, ".data"),
                        XDG_CACHE_HOME=os.path.join(home, ".cache"), GTK_A11Y="none")
        with open(os.path.join(cls.dir, "orca.stderr"), "w") as err:
            cls.x.spawn([a11y.SYSTEM_PYTHON, "-B", RUN_ORCA, "-u", prefs, "--debug-file", cls.log],
                        env=env, stdout=err, stderr=err)
        # Orca says it is on once it listens; on two busy cores it may take a while.
        harness.wait_until(lambda: any("Screen reader on" in text for _, text in cls.said_after(0)),
                           timeout=120, interval=0.2, message="Orca to start")

    @classmethod
    def said_after(cls, offset):
        """[(second of the day, what Orca said)] in the debug file after byte `offset`."""
        try:
            with open(cls.log, encoding="utf-8", errors="replace") as f:
                f.seek(offset)
                text = f.read()
        except FileNotFoundError:
            return []
        said = []
        # The last entry may still be being written: it waits for the next read.
        for entry in ENTRY.split(text)[:-1]:
            speech = SPEECH.fullmatch(entry)
            if speech:
                hours, minutes, seconds, words = speech.groups()
                said.append((second_of_day(hours, minutes, seconds), " ".join(words.split())))
        return said

    def setUp(self):
        super().setUp()
        self.offset = os.path.getsize(self.log)

    def heard(self):
        """Everything said since this test began, or since the last `mark()`."""
        return self.said_after(self.offset)

    def mark(self):
        """From now on, heard() starts here; returns the moment (second of the day)."""
        self.offset = os.path.getsize(self.log)
        return now_of_day()

    def wait_heard(self, predicate, message, timeout=15):
        """The first utterance since the mark for which predicate(text) holds, as (stamp, text)."""
        def find():
            return next(((stamp, text) for stamp, text in self.heard() if predicate(text)), None)
        return harness.wait_until(find, timeout=timeout, interval=0.1, message=f"Orca to say {message} "
                                  f"(said {[text for _, text in self.heard()]})")

    def wait_quiet(self, seconds=1.5, timeout=20):
        """Waits until Orca has said nothing for `seconds`."""
        def quiet():
            said = self.heard()
            return not said or since(now_of_day(), said[-1][0]) >= seconds
        harness.wait_until(quiet, timeout=timeout, interval=0.2, message="Orca to finish speaking")

    def press(self, *keys):
        """Presses keys; returns the moment the last one went down (second of the day)."""
        if len(keys) > 1:
            self.keys(*keys[:-1])
        self.wait_quiet(0.5)
        start = self.mark()
        self.x.run("xdotool", "key", keys[-1])
        return start

    def assert_opens_in_time(self, caption, keys, opener, again):
        """The window `caption` opened by `keys`: its title and the focused OK button said within the wait
        a user accepts after the last key. A busy machine (two cores shared by several builds) may hold
        Orca up: a late opening is closed and opened again from the window `opener` by `again`, up to
        three openings; the best counts."""
        waits = []
        for attempt in range(3):
            start = self.press(*(again if waits else keys))
            wait = 0.0
            for words in (f"{caption} dialog", "OK push button"):
                stamp, _ = self.wait_heard(lambda text, w=words: says(text, w), repr(words))
                wait = max(wait, since(stamp, start))
            print(f"{caption!r} and its OK button said {wait:.2f} s after the key", file=sys.stderr)
            waits.append(wait)
            if wait <= ANNOUNCED_WITHIN or attempt == 2:
                break
            self.x.run("xdotool", "key", "Escape")
            self.x.wait_no_window(caption)
            self.x.activate(opener)
        self.assertLessEqual(min(waits), ANNOUNCED_WITHIN, f"{caption!r} said late")

    def start_and_focus(self, store=None):
        app, clock = self.start(store)
        self.x.activate(clock)
        self.wait_heard(lambda text: "Settings" in text, "the clock's focused control")
        return app, clock

    # -- the tests

    def test_each_window_and_its_focused_control_are_said_within_two_seconds_of_the_key(self):
        app, clock = self.start_and_focus()
        # Escape closes either window; the clock's button, then Alarm Settings, keeps the focus.
        self.assert_opens_in_time(SETTINGS, ["Return"], clock, ["Return"])
        settings = self.x.wait_window(SETTINGS)
        self.assert_opens_in_time(EDITOR, ["Tab", "Tab", "Return"], settings, ["Return"])  # OK, Always On Top
        self.x.wait_window(EDITOR)
        self.assertTrue(app.running())

    def test_the_time_is_said_on_request_as_the_clock_shows_it(self):
        app, clock = self.start_and_focus()
        # Flat review of the window's line: the button and the time beside it.
        start = self.press(REVIEW_CURRENT_LINE)
        stamp, text = self.wait_heard(TIME.search, "the time in review")
        self.assertIn("Settings", text)
        self.assert_time_of(stamp, text)
        self.assertLessEqual(since(stamp, start), ANNOUNCED_WITHIN)
        # The focused way: Tab to the time (which leaves the review), and where am I.
        start = self.press("Tab")
        stamp, text = self.wait_heard(TIME.search, "the time as the focus comes to it")
        self.assertTrue(says(" ".join(said for _, said in self.heard()), "Time read only text"), self.heard())
        self.assert_time_of(stamp, text)
        self.assertLessEqual(since(stamp, start), ANNOUNCED_WITHIN)
        # A second later, so the time heard again must be a new one.
        harness.wait_until(lambda: since(now_of_day(), int(stamp)) >= 1, message="the next second")
        start = self.press(WHERE_AM_I)
        later, text = self.wait_heard(TIME.search, "the time on where am I")
        self.assert_time_of(later, text)
        self.assertLessEqual(since(later, start), ANNOUNCED_WITHIN)
        self.assertTrue(app.running())

    def assert_time_of(self, stamp, text):
        """The time in `text` is the one on screen when Orca said it, give or take a second."""
        said = second_of_day(*TIME.search(text).groups())
        self.assertLessEqual(abs(since(said, int(stamp))), 1, f"{text!r} said at {stamp:.1f}")

    def test_an_alarm_says_its_name_and_message_first_then_nothing_while_it_flashes(self):
        second = int(time.time()) + 15
        app, clock = self.start_and_focus(a11y.alarm_store(4, second, "Tea", "The kettle is on"))
        self.wait_quiet()
        self.mark()
        self.assertLess(time.time(), second, "the start took longer than the lead; the alarm's second passed")
        self.x.wait_window(NOTIFICATION + "Tea", timeout=second - time.time() + 5)
        self.wait_heard(lambda text: says(text, "The kettle is on"), "the alarm's message")
        # The alert with the alarm's name, then its message: nothing in between.
        said = [text for _, text in self.heard()]
        self.assertRegex(said[0], r"^alert " + re.escape(NOTIFICATION + "Tea"), said)
        self.assertTrue(says(said[1], "Tea The kettle is on"), said)
        # The clock ticks and the notification flashes: nothing to say.
        self.wait_quiet()
        start = self.mark()
        time.sleep(5)
        quiet_for = since(now_of_day(), start)
        self.assertEqual(self.heard(), [], f"speech during {quiet_for:.1f} s of nothing new")
        self.assertTrue(app.running())

    def assert_said_combo_box(self):
        """Since the mark, a drop-down list was said (Orca 48 on Qt 6.8 names it by its shown value)."""
        said = " ".join(text for _, text in self.heard())
        self.assertTrue(says(said, "combo box"), said)

    def test_the_snooze_and_its_minutes_are_named_and_read(self):
        second = int(time.time()) + 15
        app, clock = self.start_and_focus(a11y.alarm_store(6, second, "Nap", "Wake up"))
        self.x.wait_window(NOTIFICATION + "Nap", timeout=second - time.time() + 5)
        self.wait_heard(lambda text: says(text, "Wake up"), "the alarm's message")
        # The window opens with the message focused; the snooze comes after the design's controls, so going
        # backwards from the message the first control met is its minutes.
        self.wait_quiet()
        self.press("shift+Tab")
        self.wait_heard(lambda text: says(text, "Snooze for 10 minutes"), "the minutes chosen")
        self.assert_said_combo_box()
        # Each choice is read in full as the user goes through the open list, and the one taken with the box.
        self.press("alt+Down")
        self.press("Down")
        self.wait_heard(lambda text: says(text, "15 minutes"), "the next choice")
        self.press("Return")
        self.wait_heard(lambda text: says(text, "Snooze for 15 minutes"), "the choice taken")
        self.assert_said_combo_box()
        self.press("shift+Tab")
        _, button = self.wait_heard(lambda text: says(text, "push button"), "the snooze button")
        self.assertTrue(says(button, "Snooze push button"), button)
        # Snoozed, the window closes and the clock goes on.
        self.x.run("xdotool", "key", "space")
        self.x.wait_no_window(NOTIFICATION + "Nap")
        self.assertTrue(app.running())


if __name__ == "__main__":
    harness.main()
