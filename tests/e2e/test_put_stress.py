"""The clock's second under stress: four copies at once, each with its own store, started with odd sizes and
places that make the window manager move or resize the clock, at several scales and colours, with
alarms that fire, while windows of each copy open and close and the clock is moved and resized from
outside. Each copy ends by SIGTERM after a few seconds and the next one starts. The test fails on any
sanitizer report or crash (an ASan build makes a write outside the window's buffer a report)."""

import os
import random
import time

import harness

SECONDS = float(os.environ.get("QMBBD_STRESS_SECONDS", "60"))
COPIES = 4
SCALES = ("1", "1", "1.25", "1.5", "1.75", "2")  # 100 % twice: the most common
SETTINGS_CAPTION = "QM - BBD - V3 - SETTINGS"
CLOCK_TIME = (128, 30)  # the middle of TIME_LABEL in the client area, logical pixels

# Outer sizes and places in twips: the designed one, tiny ones that leave the label partly or wholly
# outside the window (half of the starts), ones larger than the desktop, and places off the screen or
# across its edges.
SMALL_SIZES = ((15, 15), (90, 90), (450, 300), (1500, 600), (3000, 900), (3315, 1000))
SIZES = ((3495, 1230), (40000, 30000), (3600, 1500))
PLACES = ((1000, 1000), (0, 0), (-2000, 500), (18000, 14000), (60000, 60000), (15000, 200), (-30, -30))


def store_for(rng):
    """A store of odd size, place and colours, with two alarms that fire a few seconds after the start."""
    width, height = rng.choice(SMALL_SIZES if rng.random() < 0.5 else SIZES)
    left, top = rng.choice(PLACES)
    store = {"CLOCK-MAIN-Left": str(left), "CLOCK-MAIN-Top": str(top),
             "CLOCK-MAIN-Width": str(width), "CLOCK-MAIN-Height": str(height),
             "CLOCK_FORECOLOR": str(rng.randrange(0, 1 << 24)), "CLOCK_BACKCOLOR": str(rng.randrange(0, 1 << 24)),
             "AlwaysOnTop_TICKBOX": rng.choice(("0", "1")), "ENABLE_ALARMS_TICKBOX": "1"}
    for slot in (1, 2):
        fire = time.localtime(time.time() + rng.uniform(2, 7))
        store.update({f"ALARM_{slot}_TICKBOX": "1", f"ALARM_{slot}_NAME_TEXTBOX": f"Stress {slot}",
                      f"ALARM_{slot}_TIME_TEXTBOX": time.strftime("%H:%M:%S", fire),
                      f"ALARM_{slot}_DISPLAY_MESSAGE_TICKBOX": "1",
                      f"ALARM_{slot}_MESSAGE_AUTO_CLOSE_TICKBOX": rng.choice(("0", "1"))})
    return store


class PutStress(harness.E2ETest):
    def setUp(self):
        super().setUp()
        self.copy = 0

    def start_copy(self, rng):
        """One copy in a store of its own; returns (App, scale, the moment to end it)."""
        self.copy += 1
        config = os.path.join(self.config_home, f"copy-{self.copy}")
        scale = rng.choice(SCALES)
        harness.write_store(config, store_for(rng), harness.section_of(harness.binary_path()))
        app = self.x.start_clock(config, env={"QT_SCALE_FACTOR": scale})
        self.apps.append(app)
        return app, float(scale), time.monotonic() + rng.uniform(3, 10)

    def windows_of(self, app):
        """The managed windows of one copy: {window id: caption}."""
        found = {}
        for wid in self.x.client_windows():
            if self.x.property(wid, "_NET_WM_PID") == [app.proc.pid]:
                found[wid] = self.x.window_name(wid) or ""
        return found

    def stir(self, rng, app, scale):
        """One thing done to a copy from outside: its clock moved or resized, its settings window opened,
        a window of it closed."""
        windows = self.windows_of(app)
        clocks = [w for w, name in windows.items() if name == harness.CLOCK_CAPTION]
        others = [w for w, name in windows.items() if name != harness.CLOCK_CAPTION]
        action = rng.choice(("move", "resize", "settings", "close", "close"))
        if action == "close" and others:
            self.x.run("wmctrl", "-i", "-c", hex(rng.choice(others)), check=False)
        elif clocks and action == "move":
            self.x.run("xdotool", "windowmove", str(clocks[0]), str(rng.randrange(-100, 1300)),
                       str(rng.randrange(-50, 1000)), check=False)
        elif clocks and action == "resize":
            self.x.run("xdotool", "windowsize", str(clocks[0]), str(rng.randrange(1, 500)),
                       str(rng.randrange(1, 200)), check=False)
        elif clocks and action == "settings" and SETTINGS_CAPTION not in windows.values():
            x, y = (round(v * scale) for v in CLOCK_TIME)
            self.x.run("xdotool", "mousemove", "--window", str(clocks[0]), str(x), str(y), "click", "3",
                       check=False)

    def assert_sound(self, app, ended=False):
        """No sanitizer report (also one written while the copy ended), and no end of its own."""
        text = app.stderr_text()
        broken = [marker for marker in harness.FATAL_STDERR if marker in text]
        self.assertFalse(broken, f"qm-bbd (pid {app.proc.pid}) reported:\n{text}")
        if not ended:
            self.assertIsNone(app.proc.poll(), f"qm-bbd (pid {app.proc.pid}) ended on its own "
                                               f"({app.proc.returncode}):\n{text}")

    def test_four_copies_for_a_while(self):
        seed = int(os.environ.get("QMBBD_STRESS_SEED", time.time_ns() % 1000000))
        print(f"seed {seed} (QMBBD_STRESS_SEED repeats it), {SECONDS:.0f} s", flush=True)
        rng = random.Random(seed)
        running = [self.start_copy(rng) for _ in range(COPIES)]
        end = time.monotonic() + SECONDS
        while time.monotonic() < end:
            for i, (app, scale, until) in enumerate(running):
                if time.monotonic() >= until:
                    self.assert_sound(app)
                    app.kill()
                    self.assert_sound(app, ended=True)
                    running[i] = self.start_copy(rng)
                else:
                    self.stir(rng, app, scale)
            time.sleep(0.2)
        for app, _, _ in running:
            self.assert_sound(app)
        print(f"{self.copy} copies started", flush=True)


if __name__ == "__main__":
    harness.main()
