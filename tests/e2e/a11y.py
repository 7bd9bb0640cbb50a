"""The desktop's accessibility bus for an end-to-end test: a D-Bus session of its own with the AT-SPI bus,
the program found on it with pyatspi as a screen reader finds it.

Import it first in a test file: it starts the file again inside dbus-run-session, under the system's
python when only that one has pyatspi (Debian's python3-pyatspi)."""

import os
import sys
import time

SYSTEM_PYTHON = "/usr/bin/python3"
try:
    import pyatspi
except ImportError:
    pyatspi = None
if os.environ.get("QMBBD_A11Y_SESSION") != "1":
    os.environ["QMBBD_A11Y_SESSION"] = "1"
    _python = sys.executable if pyatspi or not os.access(SYSTEM_PYTHON, os.X_OK) else SYSTEM_PYTHON
    _script = os.path.abspath(sys.argv[0])
    os.execvp("dbus-run-session", ["dbus-run-session", "--", _python, "-B", _script] + sys.argv[1:])
if pyatspi is None:
    raise SystemExit("python3-pyatspi is not installed (./scripts/test installs it)")

from gi.repository import GLib  # noqa: E402  (pyatspi brings it)

import harness  # noqa: E402

SETTINGS = "QM - BBD - V3 - SETTINGS"
COLOURS = "QM-BBD - V3 - SET CLOCK COLORS"
EDITOR = "QM-BBD - V3 - ALARM SETTINGS"
TEST_WINDOW = "QM-BBD - V3 - !!! ALARM TEST NOTIFICATION - MANUAL COMMAND ONLY - SETTINGS NOT SAVED !!!"
NOTIFICATION = "QM-BBD - V3 - !!! ALARM NOTIFICATION - !!! - "
BUS_LAUNCHERS = ("/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher")


def pump(seconds=0.0):
    """Lets pyatspi deliver the events that have come in (and those coming within `seconds`)."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while context.iteration(False):
            pass
        if time.monotonic() >= end:
            return
        time.sleep(0.02)


def has(node, state):
    return node.getState().contains(state)


def walk(node, group=None):
    """(node, the name of the group it is in or None) for every node under `node`."""
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        yield child, group
        inner = child.name if child.getRole() == pyatspi.ROLE_PANEL else group
        yield from walk(child, inner)


def key_of(node, group):
    return (group, node.name) if group else node.name


def alarm_store(slot, second, name, message, **extra):
    """A store with one alarm that shows its notification at `second` (seconds since 1970)."""
    store = {"ENABLE_ALARMS_TICKBOX": "1", f"ALARM_{slot}_TICKBOX": "1",
             f"ALARM_{slot}_DISPLAY_MESSAGE_TICKBOX": "1",
             f"ALARM_{slot}_TIME_TEXTBOX": time.strftime("%H:%M:%S", time.localtime(second)),
             f"ALARM_{slot}_NAME_TEXTBOX": name, f"ALARM_{slot}_MESSAGE_TEXTBOX": message}
    store.update(extra)
    return store


class AccessibleDesktop(harness.E2ETest):
    """The X session with the accessibility bus running; the program with Qt's bridge to it on."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        launcher = next((path for path in BUS_LAUNCHERS if os.access(path, os.X_OK)), None)
        if launcher is None:
            raise RuntimeError("at-spi-bus-launcher is not installed (./scripts/test installs at-spi2-core)")
        cls.x.spawn([launcher, "--launch-immediately"])
        harness.wait_until(cls._bus_ready, message="the accessibility bus")

    @classmethod
    def _bus_ready(cls):
        out = cls.x.run("dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                        "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus",
                        check=False)
        return "boolean true" in out

    def start(self, store=None):
        """Starts the clock with Qt's bridge to the accessibility bus on, as a screen reader turns it on."""
        app = self.start_clock(store, env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        return app, self.x.wait_window(harness.CLOCK_CAPTION)

    def program(self):
        def find():
            pump()
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                child = desktop.getChildAtIndex(i)
                if child is not None and child.name == "qm-bbd":
                    return child
            return None
        return harness.wait_until(find, message="qm-bbd on the accessibility bus")

    def window(self, caption):
        def find():
            app = self.program()
            for i in range(app.childCount):
                child = app.getChildAtIndex(i)
                if child is not None and child.name == caption and has(child, pyatspi.STATE_SHOWING):
                    return child
            return None
        return harness.wait_until(find, message=f"{caption!r} in the accessible tree")

    def keys(self, *keys):
        """Keys to whatever window has the keyboard now."""
        self.x.run("xdotool", "key", "--delay", "40", *keys)
