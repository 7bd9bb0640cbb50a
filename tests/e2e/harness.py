"""End-to-end harness: the real qm-bbd under Xvfb + openbox (or another desktop's window manager, see
DESKTOPS), driven from outside.

Typical use in tests/e2e/test_<topic>.py:

    import harness

    class Startup(harness.E2ETest):
        def test_caption(self):
            clock = self.start_clock()
            wid = self.x.wait_window(harness.CLOCK_CAPTION)
            self.x.close_window(wid)
            self.assertEqual(clock.wait_exit(), 0)

    if __name__ == "__main__":
        harness.main()

One Xvfb + window manager per test file (E2ETest.x), a fresh XDG_CONFIG_HOME per test
(self.config_home); everything started is killed by process group at the end,
also when a test fails.
"""

import ctypes
import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

CLOCK_CAPTION = "QM-BIM-BAM-DIAL - V3"
APP_NAME = "QM_BBD"
DEFAULT_TIMEOUT = 10.0
SCREEN_SIZE = (1280, 1024)
# The window managers a session can run (QMBBD_E2E_DESKTOP): GNOME's on X11 and on Wayland (through
# its Xwayland), KDE Plasma's with the Breeze decoration, Xfce's, and openbox.
DESKTOPS = ("openbox", "xfwm4", "kwin", "mutter-x11", "mutter-wayland")
# OK_BUTTON of a notification window (6480, 2400 twips, 1935 x 495), its middle in client pixels.
NOTIFICATION_OK_AT = ((6480 + 1935 // 2) // 15, (2400 + 495 // 2) // 15)

_PR_SET_PDEATHSIG = 1
_SESSIONS = []  # live XSessions, torn down on SIGTERM


def _child_setup():
    # Own process group (killed as a whole) and dies with the harness even if it is SIGKILLed.
    os.setsid()
    try:
        ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)
    except (OSError, AttributeError):
        pass


def stop(proc, grace=3.0):
    """Ends a process started by this harness and everything in its process group."""
    if proc is None:
        return
    for sig, wait in ((signal.SIGTERM, grace), (signal.SIGKILL, grace)):
        try:
            os.killpg(proc.pid, sig)
        except (ProcessLookupError, PermissionError):
            pass
        try:
            proc.wait(timeout=wait)
            break
        except subprocess.TimeoutExpired:
            continue
    # Stragglers of the group (e.g. commands an alarm started) once the leader is gone.
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass


def wait_until(predicate, timeout=DEFAULT_TIMEOUT, interval=0.05, message="condition"):
    """Polls predicate() until it returns a truthy value (returned) or raises AssertionError on timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise AssertionError(f"timed out after {timeout:.1f} s waiting for {message}")
        time.sleep(interval)


def binary_path():
    """The qm-bbd under test: $QMBBD_BINARY (set by CTest)."""
    path = os.environ.get("QMBBD_BINARY")
    if not path or not os.access(path, os.X_OK):
        raise RuntimeError("QMBBD_BINARY must name the built qm-bbd executable")
    return path


# ---------------------------------------------------------------- store file


def section_of(binary):
    """The store section of a program started by this path: its file name as given, nothing stripped."""
    return os.path.basename(binary)


def decode_value(text):
    """Decodes a stored value: \\\\ is a backslash, \\n and \\r line breaks; any other backslash stays."""
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text) and text[i + 1] in "\\nr":
            out.append({"\\": "\\", "n": "\n", "r": "\r"}[text[i + 1]])
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def encode_value(text):
    """Encodes a value for the store file (inverse of decode_value)."""
    return text.replace("\\", "\\\\").replace("\n", "\\n").replace("\r", "\\r")


def store_path(config_home, section="qm-bbd"):
    """Path of the store file of a section: <config_home>/QM_BBD/<section>.conf."""
    return os.path.join(config_home, APP_NAME, section + ".conf")


def read_store(config_home, section="qm-bbd"):
    """The store file as an ordered dict key -> decoded value ({} when there is no file)."""
    try:
        with open(store_path(config_home, section), encoding="utf-8", newline="") as f:
            lines = f.read().split("\n")
    except FileNotFoundError:
        return {}
    entries = {}
    for line in lines:
        if not line or line.startswith("#") or "=" not in line:
            continue
        key, value = line.split("=", 1)
        entries[key] = decode_value(value)
    return entries


def write_store(config_home, entries, section="qm-bbd"):
    """Replaces the store file with entries (dict key -> text), creating the folder 0700 and file 0600."""
    path = store_path(config_home, section)
    os.makedirs(os.path.dirname(path), mode=0o700, exist_ok=True)
    text = "".join(f"{key}={encode_value(str(value))}\n" for key, value in entries.items())
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(text)
    os.chmod(path, 0o600)


# ---------------------------------------------------------------- screenshots


class Image:
    """An RGB screenshot: .width, .height, .pixel(x, y) -> (r, g, b)."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def pixel(self, x, y):
        """Colour (r, g, b) at screen pixel x, y."""
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError(f"pixel {x},{y} outside {self.width}x{self.height}")
        i = (y * self.width + x) * 3
        return tuple(self.data[i : i + 3])

    def colours(self, x, y, width, height):
        """Set of the colours in a rectangle."""
        return {self.pixel(px, py) for py in range(y, y + height) for px in range(x, x + width)}


def _parse_ppm(raw):
    # P6 header: magic, width, height, maxval, separated by whitespace (no comments from ImageMagick).
    fields = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", raw)
    if not fields:
        raise RuntimeError("screenshot is not a binary PPM")
    width, height, maxval = (int(v) for v in fields.groups())
    if maxval != 255:
        raise RuntimeError(f"screenshot depth {maxval} is not 8 bits")
    return Image(width, height, raw[fields.end() : fields.end() + width * height * 3])


# ---------------------------------------------------------------- xprop parsing


def _parse_xprop(output):
    """Values of one xprop line: atoms/strings as str, numbers/windows as int; None when not set."""
    line = output.strip()
    if not line or line.endswith("not found.") or "no such atom" in line:
        return None
    if ": window id # " in line:
        return [int(v.strip(), 0) for v in line.split("# ", 1)[1].split(",") if v.strip()]
    if " = " not in line and not line.endswith("="):
        return None
    value = line.split("=", 1)[1].strip()
    if value.startswith('"'):
        return [re.sub(r"\\(.)", r"\1", s) for s in re.findall(r'"((?:[^"\\]|\\.)*)"', value)]
    items = [v.strip() for v in value.split(",") if v.strip()]
    result = []
    for item in items:
        try:
            result.append(int(item, 0))
        except ValueError:
            result.append(item)
    return result


# ---------------------------------------------------------------- X session


class XSession:
    """Xvfb on a free display with openbox running; helpers that drive it from outside."""

    def __init__(self, display=None, desktop=None, screen_size=SCREEN_SIZE):
        """Starts Xvfb and a window manager (`desktop`, else $QMBBD_E2E_DESKTOP, else openbox) on a screen
        of screen_size pixels; given a display, uses it instead and starts nothing there."""
        self.screen_size = screen_size
        self.tmp = tempfile.mkdtemp(prefix="qmbbd-e2e-")
        self.procs = []
        self.display = display
        self.xauthority = None
        self.runtime_dir = os.path.join(self.tmp, "runtime")
        os.mkdir(self.runtime_dir, 0o700)
        _SESSIONS.append(self)
        if display:
            return
        self.desktop = desktop or os.environ.get("QMBBD_E2E_DESKTOP") or "openbox"
        if self.desktop not in DESKTOPS:
            raise RuntimeError(f"unknown desktop {self.desktop!r}; one of {', '.join(DESKTOPS)}")
        try:
            if self.desktop == "mutter-wayland":
                self._start_mutter_wayland()
            else:
                self._start_xvfb()
                getattr(self, "_start_" + self.desktop.replace("-", "_"))()
        except BaseException:
            self.close()
            raise

    # -- life cycle

    def _start_xvfb(self):
        for tool in ("Xvfb", "openbox", "xprop", "xwininfo", "xdotool", "wmctrl", "import"):
            if shutil.which(tool) is None:
                raise RuntimeError(f"{tool} is not installed (./scripts/test installs it)")
        read_fd, write_fd = os.pipe()
        width, height = self.screen_size
        with open(self._log("xvfb"), "w") as log:
            xvfb = self.spawn(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{width}x{height}x24",
                               "-nolisten", "tcp", "-noreset"], env=dict(os.environ), stderr=log,
                              pass_fds=(write_fd,))
        os.close(write_fd)
        number = b""
        deadline = time.monotonic() + 20
        try:
            while not number.endswith(b"\n") and xvfb.poll() is None:
                if not select.select([read_fd], [], [], max(0.0, deadline - time.monotonic()))[0]:
                    break
                chunk = os.read(read_fd, 16)
                if not chunk:
                    break
                number += chunk
        finally:
            os.close(read_fd)
        if not number.strip().isdigit():
            with open(self._log("xvfb")) as log:
                raise RuntimeError("Xvfb did not start: " + log.read()[-2000:])
        self.display = ":" + number.decode().strip()

    def _start_openbox(self):
        # Its own config home, so the user's openbox settings never leak into a test.
        env = self.env(XDG_CONFIG_HOME=os.path.join(self.tmp, "openbox-config"))
        with open(self._log("openbox"), "w") as log:
            self.spawn(["openbox", "--sm-disable"], env=env, stderr=log)
        wait_until(self._wm_ready, timeout=20, message="openbox to manage the screen")

    def _start_wm(self, name, args, **extra):
        """Starts a window manager in a session bus of its own, with its own config home."""
        env = self.env(XDG_CONFIG_HOME=os.path.join(self.tmp, name + "-config"), **extra)
        with open(self._log(name), "w") as log:
            self.spawn(["dbus-run-session", "--"] + args, env=env, stdout=log, stderr=log)
        wait_until(self._wm_ready, timeout=60, message=f"{name} to manage the screen")

    def _start_xfwm4(self):
        self._start_wm("xfwm4", ["xfwm4", "--compositor=off", "--sm-client-disable"])

    def _start_kwin(self):
        # Breeze is the decoration of a KDE Plasma session; no compositing, as on a plain X server.
        config = os.path.join(self.tmp, "kwin-config")
        os.makedirs(config)
        with open(os.path.join(config, "kwinrc"), "w") as f:
            f.write("[org.kde.kdecoration2]\nlibrary=org.kde.breeze\ntheme=Breeze\n"
                    "[Compositing]\nEnabled=false\n")
        self._start_wm("kwin", ["kwin_x11"], QT_QPA_PLATFORM="xcb", KWIN_COMPOSE="N")

    def _start_mutter_x11(self):
        self._start_wm("mutter", ["mutter", "--x11", "--sm-disable"])

    def _start_mutter_wayland(self):
        # A headless GNOME Wayland session: the X side is mutter's Xwayland, found through the
        # environment mutter gives the command it starts.
        for tool in ("mutter", "Xwayland", "dbus-run-session"):
            if shutil.which(tool) is None:
                raise RuntimeError(f"{tool} is not installed (./scripts/test installs it)")
        found = os.path.join(self.tmp, "xwayland-env")
        width, height = self.screen_size
        report = f'echo "$DISPLAY $XAUTHORITY $WAYLAND_DISPLAY" > {found}.part && mv {found}.part {found}; ' \
                 "exec sleep 100000"
        env = self.env(XDG_CONFIG_HOME=os.path.join(self.tmp, "mutter-config"), DISPLAY=None)
        with open(self._log("mutter"), "w") as log:
            self.spawn(["dbus-run-session", "--", "mutter", "--wayland", "--headless", "--sm-disable",
                        "--virtual-monitor", f"{width}x{height}", "--", "sh", "-c", report],
                       env=env, stdout=log, stderr=log)
        wait_until(lambda: os.path.exists(found), timeout=60, message="mutter's Xwayland")
        with open(found) as f:
            self.display, self.xauthority, self.wayland_display = f.read().split()
        wait_until(self._wm_ready, timeout=60, message="mutter to manage the Xwayland screen")

    def _wm_ready(self):
        check = self.root_property("_NET_SUPPORTING_WM_CHECK")
        return bool(check) and self.property(check[0], "_NET_WM_NAME") is not None

    def _log(self, name):
        return os.path.join(self.tmp, name + ".log")

    def close(self):
        """Kills everything started in this session (last first) and removes its files."""
        for proc in reversed(self.procs):
            stop(proc)
        self.procs = []
        shutil.rmtree(self.tmp, ignore_errors=True)
        if self in _SESSIONS:
            _SESSIONS.remove(self)

    def env(self, **extra):
        """Environment for a client of this display (C.UTF-8 locale; no Wayland); extra overrides, None unsets."""
        env = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "XAUTHORITY", "SESSION_MANAGER", "XDG_SESSION_TYPE"):
            env.pop(name, None)
        env.update(DISPLAY=self.display or "", LC_ALL="C.UTF-8", LANG="C.UTF-8",
                   XDG_RUNTIME_DIR=self.runtime_dir)
        # Alarms ring into ALSA's null device: nothing is heard and the clock has no failure to report.
        # test_alarm_sound.py unsets these and gives the clock a sound server of its own.
        env.update(CANBERRA_DRIVER="alsa", CANBERRA_DEVICE="null")
        if self.xauthority:
            env["XAUTHORITY"] = self.xauthority
        for name, value in extra.items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        return env

    def spawn(self, args, env=None, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=()):
        """Starts any X client on this display in its own process group; killed at close()."""
        proc = subprocess.Popen(args, env=env or self.env(), stdout=stdout, stderr=stderr,
                                stdin=subprocess.DEVNULL, pass_fds=pass_fds, preexec_fn=_child_setup)
        self.procs.append(proc)
        return proc

    def run(self, *args, timeout=DEFAULT_TIMEOUT, check=True):
        """Runs a tool (xdotool, xprop...) on this display and returns its stdout as text."""
        done = subprocess.run(args, env=self.env(), capture_output=True, timeout=timeout)
        if check and done.returncode != 0:
            raise RuntimeError(f"{' '.join(args)} failed ({done.returncode}): "
                               + done.stderr.decode(errors="replace").strip())
        return done.stdout.decode("utf-8", errors="replace")

    # -- properties and windows

    def property(self, wid, name):
        """Values of a window property as a list (atoms/strings as str, numbers as int), None if unset."""
        out = self.run("xprop", "-id", str(wid), name, check=False)
        return _parse_xprop(out)

    def root_property(self, name):
        """Values of a root window property (see property())."""
        return _parse_xprop(self.run("xprop", "-root", name, check=False))

    def client_windows(self):
        """Top-level client windows that the window manager manages (_NET_CLIENT_LIST)."""
        return self.root_property("_NET_CLIENT_LIST") or []

    def window_name(self, wid):
        """_NET_WM_NAME of a window (None when it has none)."""
        names = self.property(wid, "_NET_WM_NAME")
        return names[0] if names else None

    def find_windows(self, name):
        """Managed top-level windows whose _NET_WM_NAME is exactly name."""
        return [wid for wid in self.client_windows() if self.window_name(wid) == name]

    def wait_window(self, name, timeout=DEFAULT_TIMEOUT):
        """Waits for exactly one managed window named name that is mapped; returns its id."""
        def found():
            wids = [w for w in self.find_windows(name) if self.is_viewable(w)]
            return wids[0] if len(wids) == 1 else None
        return wait_until(found, timeout, message=f"a window named {name!r}")

    def wait_no_window(self, name, timeout=DEFAULT_TIMEOUT):
        """Waits until no managed window is named name."""
        wait_until(lambda: not self.find_windows(name), timeout, message=f"{name!r} to go")

    def is_viewable(self, wid):
        """True when the window is mapped and viewable."""
        return "Map State: IsViewable" in self.run("xwininfo", "-id", str(wid), check=False)

    def wm_state(self, wid):
        """The _NET_WM_STATE atoms of a window as a set of names."""
        return set(self.property(wid, "_NET_WM_STATE") or [])

    def active_window(self):
        """The window in _NET_ACTIVE_WINDOW, or None when there is none (absent or 0)."""
        value = self.root_property("_NET_ACTIVE_WINDOW")
        return value[0] if value and value[0] else None

    def _geometry(self, wid):
        info = self.run("xwininfo", "-id", str(wid))
        def field(label):
            return int(re.search(label + r":\s+(-?\d+)", info).group(1))
        return (field("Absolute upper-left X"), field("Absolute upper-left Y"),
                field("Width"), field("Height"), field("Border width"))

    def _parent(self, wid):
        info = self.run("xwininfo", "-children", "-id", str(wid))
        parent = int(re.search(r"Parent window id: (0x[0-9a-fA-F]+)", info).group(1), 16)
        root = int(re.search(r"Root window id: (0x[0-9a-fA-F]+)", info).group(1), 16)
        return parent, root

    def client_geometry(self, wid):
        """(x, y, width, height) of the client area on screen, in pixels."""
        return self._geometry(wid)[:4]

    def frame_geometry(self, wid):
        """(x, y, width, height) of the OUTER frame: the client area with the frame the window manager
        announces around it (mutter's frame window also holds invisible resize borders); without an
        announced frame, the client's top-level ancestor, borders included."""
        extents = self.frame_extents(wid)
        if extents:
            left, right, top, bottom = extents
            x, y, width, height = self.client_geometry(wid)
            return (x - left, y - top, width + left + right, height + top + bottom)
        top = wid
        parent, root = self._parent(top)
        while parent != root:
            top = parent
            parent, root = self._parent(top)
        x, y, width, height, border = self._geometry(top)
        # xwininfo's absolute position is inside the border; the frame starts at the border.
        return (x - border, y - border, width + 2 * border, height + 2 * border)

    def frame_extents(self, wid):
        """_NET_FRAME_EXTENTS as (left, right, top, bottom), None when unset."""
        value = self.property(wid, "_NET_FRAME_EXTENTS")
        return tuple(value) if value else None

    def make_dock_above(self, wid):
        """Makes another program's window a dock kept above, as a panel is."""
        # The window manager reads the type when it takes a window on: it gets it again, withdrawn and mapped.
        self.run("xprop", "-id", str(wid), "-f", "_NET_WM_WINDOW_TYPE", "32a", "-set", "_NET_WM_WINDOW_TYPE",
                 "_NET_WM_WINDOW_TYPE_DOCK")
        self.run("xdotool", "windowunmap", "--sync", str(wid))
        self.run("xdotool", "windowmap", "--sync", str(wid))
        wait_until(lambda: wid in self.client_windows(), message="the dock to be taken on again")
        self.run("wmctrl", "-i", "-r", hex(wid), "-b", "add,above")
        wait_until(lambda: "_NET_WM_STATE_ABOVE" in self.wm_state(wid), message="the dock to be above")

    # -- input and actions

    def close_window(self, wid):
        """Asks the window to close the polite way (WM_DELETE_WINDOW through the window manager)."""
        self.run("wmctrl", "-i", "-c", hex(wid))

    def activate(self, wid):
        """Makes a window the active one and waits until the window manager says so."""
        self.run("wmctrl", "-i", "-a", hex(wid))
        wait_until(lambda: self.active_window() == wid, message=f"window {wid:#x} to be active")

    def click(self, wid, x, y, button=1, count=1):
        """Moves the pointer to x, y of the window's client area and clicks button count times."""
        # One call: XTEST events reach the server in order. (mousemove --sync hangs when the
        # pointer already is at the target.)
        self.run("xdotool", "mousemove", "--window", str(wid), str(x), str(y),
                 "click", "--repeat", str(count), "--delay", "80", str(button))

    def right_click(self, wid, x, y):
        """Right-button click at x, y of the window's client area."""
        self.click(wid, x, y, button=3)

    def double_click(self, wid, x, y):
        """Left double click at x, y of the window's client area."""
        self.click(wid, x, y, count=2)

    def key(self, wid, *keys):
        """Activates the window, then presses keys (xdotool names: Return, ctrl+a, Tab...)."""
        self.activate(wid)
        self.run("xdotool", "key", "--delay", "40", *keys)

    def type_text(self, wid, text):
        """Activates the window, then types text."""
        self.activate(wid)
        self.run("xdotool", "type", "--delay", "20", text)

    def screenshot(self, path=None):
        """Grabs the whole screen as an Image; also saves it (any ImageMagick format) when path is given."""
        if self.desktop == "mutter-wayland":
            return self._xwayland_screenshot(path)
        raw = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.env(),
                             capture_output=True, timeout=30, check=True).stdout
        if path:
            subprocess.run(["import", "-window", "root", path], env=self.env(), timeout=30, check=True)
        return _parse_ppm(raw)

    def window_screenshot(self, wid):
        """Grabs one window's client area as an Image: quicker than the whole screen where it is large."""
        return _parse_ppm(subprocess.run(["import", "-window", str(wid), "-depth", "8", "ppm:-"], env=self.env(),
                                         capture_output=True, timeout=30, check=True).stdout)

    def _xwayland_screenshot(self, path):
        # Xwayland has no root window picture to read: the screen is put together from the client areas
        # of the mapped windows, lowest first, on black (the frames are the compositor's).
        width, height = self.screen_size
        screen = bytearray(width * height * 3)
        for wid in self.root_property("_NET_CLIENT_LIST_STACKING") or []:
            if not self.is_viewable(wid):
                continue
            x, y, w, h = self.client_geometry(wid)
            window = self.window_screenshot(wid)
            for row in range(max(0, -y), min(h, height - y)):
                left, right = max(0, -x), min(w, width - x)
                if left < right:
                    start = ((y + row) * width + x + left) * 3
                    screen[start:start + (right - left) * 3] = window.data[(row * w + left) * 3:(row * w + right) * 3]
        image = Image(width, height, bytes(screen))
        if path:
            subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", "rgb:-", path],
                           input=image.data, timeout=30, check=True)
        return image

    def pixel(self, x, y):
        """Colour (r, g, b) of one screen pixel now."""
        return self.screenshot().pixel(x, y)

    # -- the program

    def start_clock(self, config_home, binary=None, env=None):
        """Starts qm-bbd (or a copy at binary) with its own XDG_CONFIG_HOME; returns an App."""
        return App(self, binary or binary_path(), config_home, env or {})


class App:
    """A running qm-bbd: .proc, .config_home, stderr_text(), wait_exit(), kill()."""

    def __init__(self, session, binary, config_home, extra_env):
        self.config_home = config_home
        self.section = section_of(binary)
        self._stderr_path = os.path.join(session.tmp, f"app-{time.monotonic_ns()}.stderr")
        env = session.env(XDG_CONFIG_HOME=config_home, **({"QT_QPA_PLATFORM": "xcb"} | extra_env))
        with open(self._stderr_path, "wb") as err:
            self.proc = session.spawn([binary], env=env, stdout=subprocess.DEVNULL, stderr=err)
        self.started = time.monotonic()

    def stderr_text(self):
        """Everything the program wrote to standard error so far."""
        with open(self._stderr_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def running(self):
        """True while the process lives."""
        return self.proc.poll() is None

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        """Waits for the process to end and returns its exit code (AssertionError on timeout)."""
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"qm-bbd still running after {timeout:.1f} s") from None

    def kill(self):
        """Ends the process group at once."""
        stop(self.proc, grace=2.0)

    def read_store(self):
        """This program's store file (see read_store())."""
        return read_store(self.config_home, self.section)

    def read_store_once_written(self, key, timeout=5):
        """The store file once it holds `key`: a window's close writes just after the window is gone."""
        wait_until(lambda: key in self.read_store(), timeout=timeout, message=f"{key} to be stored")
        return self.read_store()

    def write_store(self, entries):
        """Replaces this program's store file (see write_store())."""
        write_store(self.config_home, entries, self.section)


# Lines that mean the program broke, whatever the test looked at.
FATAL_STDERR = ("AddressSanitizer", "LeakSanitizer", "runtime error:", "could not connect to display",
                "This application failed to start", "QFATAL", "Segmentation fault")


# ---------------------------------------------------------------- unittest glue


class E2ETest(unittest.TestCase):
    """One X session per test class (self.x), a fresh XDG_CONFIG_HOME per test (self.config_home)."""

    x = None
    screen_size = SCREEN_SIZE

    @classmethod
    def setUpClass(cls):
        cls.x = XSession(screen_size=cls.screen_size)

    @classmethod
    def tearDownClass(cls):
        if cls.x:
            cls.x.close()
            cls.x = None

    def setUp(self):
        self.config_home = tempfile.mkdtemp(prefix="qmbbd-config-")
        self.apps = []
        self.addCleanup(shutil.rmtree, self.config_home, True)
        self.addCleanup(self._stop_apps)

    def start_clock(self, store=None, binary=None, env=None):
        """Starts qm-bbd in this test's store (optionally written first from a dict); returns an App."""
        if store is not None:
            write_store(self.config_home, store, section_of(binary or binary_path()))
        app = self.x.start_clock(self.config_home, binary, env)
        self.apps.append(app)
        return app

    def start_clock_window(self, store=None, timeout=DEFAULT_TIMEOUT):
        """Starts qm-bbd and waits for its clock window; returns (App, window id)."""
        app = self.start_clock(store)
        return app, self.x.wait_window(CLOCK_CAPTION, timeout)

    def _stop_apps(self):
        broken = []
        for app in self.apps:
            if app.running():
                app.kill()
            text = app.stderr_text()
            if any(marker in text for marker in FATAL_STDERR):
                broken.append(text)
        self.apps = []
        if broken:
            self.fail("qm-bbd reported a fatal error on stderr:\n" + "\n---\n".join(broken))


def _terminated(signum, _frame):
    for session in list(_SESSIONS):
        session.close()
    os._exit(128 + signum)


def main():
    """Runs the test file's tests verbosely; SIGTERM/SIGINT (a CTest timeout, Ctrl+C) still tear down."""
    signal.signal(signal.SIGTERM, _terminated)
    signal.signal(signal.SIGINT, _terminated)
    unittest.main(verbosity=2)
