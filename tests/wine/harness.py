"""End-to-end harness for Windows: the real qm-bbd.exe under 64-bit Wine on Xvfb + openbox.

The display, input and screenshots come from the Linux harness (tests/e2e/harness.py); what Windows
itself reports (window rectangles, the topmost flag) is asked with winprobe.exe, and the settings are
read and written in the registry with Wine's own reg and regedit. The Wine prefix is made fresh for
each run of the suite (CTest's wine_e2e_prefix); each test starts with no settings.
"""

import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest


def _load_x11_harness():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e", "harness.py")
    found = importlib.util.spec_from_file_location("x11_harness", path)
    module = importlib.util.module_from_spec(found)
    sys.modules["x11_harness"] = module
    found.loader.exec_module(module)
    return module


x11 = _load_x11_harness()

CLOCK_CAPTION = x11.CLOCK_CAPTION
SETTINGS_KEY = r"HKEY_CURRENT_USER\Software\QM_BBD\qm-bbd"
DEFAULT_TIMEOUT = 20.0
wait_until = x11.wait_until

_HERE = os.path.dirname(os.path.abspath(__file__))


def _required(name):
    value = os.environ.get(name)
    if not value:
        raise unittest.SkipTest(f"{name} is not set (CTest of a Windows build sets it)")
    return value


def to_windows_path(path):
    """The Windows name of a host path (Wine's Z: drive is the host's root)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class WineSession:
    """Wine programs on one X session, in the suite's Wine prefix."""

    def __init__(self, x):
        self.x = x
        self.build = _required("QMBBD_WINE_BUILD")
        self.binary = _required("QMBBD_BINARY")
        self.probe_exe = _required("QMBBD_WINPROBE")
        self.prefix = os.environ.get("QMBBD_WINEPREFIX") or os.path.join(self.build, "wineprefix")

    def env(self, **extra):
        return self.x.env(QMBBD_WINEPREFIX=self.prefix, **extra)

    def command(self, program, *args):
        return ["sh", os.path.join(_HERE, "wine-run.sh"), self.build, program, *args]

    def run(self, program, *args, timeout=60, check=True):
        """Runs a Windows program to its end; returns its standard output as text."""
        # Files, not pipes: Wine's own processes that the first program of a prefix starts (wineserver,
        # explorer) inherit its handles and would keep a pipe open long after the program ends.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            code = subprocess.run(self.command(program, *args), env=self.env(), stdout=out, stderr=err,
                                  stdin=subprocess.DEVNULL, timeout=timeout).returncode
            out.seek(0)
            err.seek(0)
            if check and code != 0:
                raise RuntimeError(f"{program} {' '.join(args)} failed ({code}): "
                                   + err.read().decode(errors="replace")[-2000:])
            return out.read().decode("utf-8", errors="replace")

    def spawn(self, program, *args, stdout=None, stderr=None, **extra_env):
        """Starts a Windows program in the background on this display (killed with the session)."""
        return self.x.spawn(self.command(program, *args), env=self.env(**extra_env),
                            stdout=stdout or subprocess.DEVNULL, stderr=stderr)

    # -- what Windows says

    def probe(self, *args, check=True):
        return self.run(self.probe_exe, *args, check=check).strip()

    def window(self, title):
        """Win32's view of a visible top-level window: dict with outer (x, y, w, h), client (x, y, w, h) and
        topmost, or None when there is none."""
        out = self.probe("find", title, check=False)
        if not out:
            return None
        v = [int(n) for n in out.split()]
        return {"outer": tuple(v[0:4]), "client": tuple(v[4:8]), "topmost": bool(v[8])}

    def wait_window(self, title, timeout=DEFAULT_TIMEOUT):
        return wait_until(lambda: self.window(title), timeout, interval=0.2, message=f"window {title!r}")

    def close_window(self, title):
        """Asks the window to close the way its close button does (WM_CLOSE)."""
        self.probe("close", title)

    def wait_no_window(self, title, timeout=DEFAULT_TIMEOUT):
        wait_until(lambda: self.window(title) is None, timeout, interval=0.2, message=f"{title!r} to go")

    def x_window(self, title):
        """The X window that Wine shows a top-level window in: the whole window rectangle when Wine
        draws the frame itself (the clock's tool window), the client area when openbox frames it."""
        return self.x.wait_window(title)

    def click(self, title, x, y, button=1, count=1):
        """Clicks at x, y of the window's client area (pixels), as the pointer does."""
        client = self.wait_window(title)["client"]
        self.x.run("xdotool", "mousemove", str(client[0] + x), str(client[1] + y),
                   "click", "--repeat", str(count), "--delay", "80", str(button))

    def key(self, title, *keys):
        """Makes the window the active one, then presses keys (xdotool names)."""
        self.x.key(self.x_window(title), *keys)

    # -- the registry

    def read_settings(self):
        """The program's settings in the registry as a dict (empty when the key does not exist)."""
        return self.read_key(SETTINGS_KEY)

    def read_key(self, key):
        """The values of a registry key as a dict of texts (empty when the key does not exist)."""
        values = {}
        for line in self.run("reg", "query", key, check=False).splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) >= 2 and parts[1].startswith("REG_"):
                values[parts[0]] = parts[2] if len(parts) == 3 else ""
        return values

    def write_settings(self, entries):
        """Replaces the program's settings by entries (name -> text), in one regedit import."""
        lines = ["Windows Registry Editor Version 5.00", "", f"[-{SETTINGS_KEY}]", "", f"[{SETTINGS_KEY}]"]
        for name, value in entries.items():
            quoted = str(value).replace("\\", "\\\\").replace('"', '\\"')
            lines.append(f'"{name}"="{quoted}"')
        with tempfile.NamedTemporaryFile("w", suffix=".reg", delete=False, encoding="utf-16") as f:
            f.write("\r\n".join(lines) + "\r\n")
            path = f.name
        try:
            self.run("regedit", "/S", to_windows_path(path))
        finally:
            os.unlink(path)

    def clear_settings(self):
        self.run("reg", "delete", SETTINGS_KEY.rsplit("\\", 1)[0], "/f", check=False)


class Clock:
    """A running qm-bbd.exe; its standard error goes to a file."""

    def __init__(self, wine, binary=None, **env):
        self.stderr = tempfile.TemporaryFile()
        self.proc = wine.spawn(binary or wine.binary, stderr=self.stderr, **env)

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        return self.proc.wait(timeout=timeout)

    def stderr_text(self):
        self.stderr.seek(0)
        return self.stderr.read().decode("utf-8", errors="replace")


class WineTest(unittest.TestCase):
    """One Xvfb + openbox per test file; no settings at the start of each test."""

    @classmethod
    def setUpClass(cls):
        cls.wine = WineSession(None)
        cls.x = cls.wine.x = x11.XSession()

    @classmethod
    def tearDownClass(cls):
        # Wine's own processes of the prefix (wineserver, explorer) end with the session.
        subprocess.run(["wineserver", "-k"], env=cls.wine.env(WINEPREFIX=cls.wine.prefix), timeout=30,
                       capture_output=True)
        cls.x.close()

    def setUp(self):
        self.clocks = []
        self.wine.clear_settings()

    def tearDown(self):
        broken = []
        for clock in self.clocks:
            x11.stop(clock.proc)
            text = clock.stderr_text()
            if any(marker in text for marker in x11.FATAL_STDERR):
                broken.append(text)
            clock.stderr.close()
        if broken:
            self.fail("qm-bbd.exe reported a fatal error on stderr:\n" + "\n---\n".join(broken))

    def start_clock(self, settings=None, binary=None, **env):
        """Starts qm-bbd.exe (or the program at binary) after writing settings when given."""
        if settings is not None:
            self.wine.write_settings(settings)
        clock = Clock(self.wine, binary, **env)
        self.clocks.append(clock)
        return clock

    def close_clock(self, clock):
        """Closes the clock with its close button's message and waits for the program to end."""
        self.wine.wait_window(CLOCK_CAPTION)
        self.wine.close_window(CLOCK_CAPTION)
        self.assertEqual(clock.wait_exit(), 0)


def main():
    x11.main()
