"""The installer for Windows users under Wine: silent install, upgrade in place over an older version, an
install into another folder over an earlier one, and uninstall, each test in a Wine prefix made fresh for
it."""

import glob
import os
import struct
import unittest

import harness
from harness import CLOCK_CAPTION

UNINSTALL_ROOT = r"HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Uninstall"
UNINSTALL_KEY = UNINSTALL_ROOT + r"\QM-BBD"
RUN_KEY = r"HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run"
FILES = {"qm-bbd.exe", "uninstall.exe", "README.txt", "Qt6Core.dll", "Qt6Gui.dll", "Qt6Widgets.dll",
         "platforms/qwindows.dll", "styles/qwindowsvistastyle.dll", "libstdc++-6.dll", "libgcc_s_seh-1.dll",
         "libwinpthread-1.dll"}
ENTRY_VALUES = {"DisplayName", "DisplayVersion", "Publisher", "DisplayIcon", "InstallLocation", "UninstallString",
                "QuietUninstallString", "EstimatedSize", "NoModify", "NoRepair"}
SETTINGS_CAPTION = "QM - BBD - V3 - SETTINGS"
TIME_LABEL = (142, 30)  # client-area pixel at the centre of the clock's time label
ALARM = {"ALARM_1_NAME_TEXTBOX": "Tea", "ALARM_1_TIME_TEXTBOX": "16:30:00", "ALARM_1_TICKBOX": "1"}


def version_string(data, key):
    """The text of a version resource's string entry, or None: the key in UTF-16, padded to 32 bits, then
    the value up to its NUL."""
    at = data.find(key.encode("utf-16-le") + b"\0\0")
    if at < 0:
        return None
    at += 2 * len(key) + 2
    at += (-at) % 4
    end = at
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[at:end].decode("utf-16-le")


def icon_images(path):
    """The images of an .ico file, as bytes."""
    with open(path, "rb") as f:
        data = f.read()
    count = struct.unpack("<H", data[4:6])[0]
    images = []
    for entry in range(count):
        size, offset = struct.unpack("<II", data[6 + 16 * entry + 8:6 + 16 * entry + 16])
        images.append(data[offset:offset + size])
    return images


class SetupFile(unittest.TestCase):
    def test_it_carries_the_programs_icon_and_version_information(self):
        setup = os.environ.get("QMBBD_WINDOWS_SETUP")
        if not setup:
            self.skipTest("no installer was built (Debian: nsis)")
        with open(setup, "rb") as f:
            data = f.read()
        icon = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "icons", "qm-bbd.ico")
        images = icon_images(icon)
        self.assertGreater(len(images), 3)
        self.assertTrue(all(image in data for image in images))
        self.assertEqual(version_string(data, "ProductVersion"), "3.0")
        self.assertEqual(version_string(data, "FileVersion"), "3.0")
        self.assertEqual(version_string(data, "CompanyName"), "QUILLOW-MARSHEN")
        self.assertEqual(version_string(data, "ProductName"), "QM-BIM-BAM-DIAL V3")


class Installer(harness.WineTest):
    def setUp(self):
        self.setup = os.environ.get("QMBBD_WINDOWS_SETUP")
        self.older = os.environ.get("QMBBD_OLDER_SETUP")
        if not self.setup or not self.older:
            self.skipTest("no installer was built (Debian: nsis)")
        self.wine.prefix = os.path.join(self.wine.build, "wineprefix-installer")
        self.wine.run("--fresh", timeout=300)
        super().setUp()

    # -- helpers

    def install(self, setup, *args):
        self.wine.run(setup, "/S", *args, timeout=120)

    def entry(self):
        return self.wine.read_key(UNINSTALL_KEY)

    def entries_named_qm_bbd(self):
        keys = [line.strip() for line in self.wine.run("reg", "query", UNINSTALL_ROOT, check=False).splitlines()
                if line.strip().startswith(UNINSTALL_ROOT + "\\")]
        return [key for key in keys if self.wine.read_key(key).get("DisplayName") == "QM-BBD"]

    def host_path(self, windows_path):
        """Where a path of the prefix (any drive letter) lies on this machine."""
        drive, rest = windows_path.split(":", 1)
        return os.path.realpath(os.path.join(self.wine.prefix, "dosdevices", drive.lower() + ":",
                                             *[p for p in rest.split("\\") if p]))

    def running_clocks(self):
        """The program file (host path) of every qm-bbd.exe running in this test's prefix, however it was
        started: Wine names a process by its Windows path."""
        marker = ("WINEPREFIX=" + self.wine.prefix).encode()
        programs = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    program = f.read().split(b"\0")[0].decode(errors="replace")
                with open(f"/proc/{pid}/environ", "rb") as f:
                    environment = f.read().split(b"\0")
            except OSError:
                continue
            if program.lower().endswith("\\qm-bbd.exe") and marker in environment:
                programs.append(self.host_path(program))
        return sorted(programs)

    def wait_for_clocks(self, programs, message):
        harness.wait_until(lambda: self.running_clocks() == programs, interval=0.5, message=message)

    def close_restarted_clock(self):
        """Closes a clock that the installer started, as its close button does."""
        self.wine.close_window(CLOCK_CAPTION)
        self.wait_for_clocks([], "the clock to end")

    def files_in(self, folder):
        return {os.path.relpath(os.path.join(here, name), folder).replace(os.sep, "/")
                for here, _, names in os.walk(folder) for name in names}

    def shortcuts(self):
        return glob.glob(os.path.join(self.wine.prefix, "drive_c", "users", "*", "AppData", "Roaming", "Microsoft",
                                      "Windows", "Start Menu", "Programs", "QM-BBD.lnk"))

    def sign_in_value(self):
        return self.wine.read_key(RUN_KEY).get("QM-BBD")

    def uninstall(self):
        """Runs the entry's quiet uninstall as a package manager does: the quoted program, then its
        switches; it raises when the uninstaller's exit code is not 0."""
        quiet = self.entry()["QuietUninstallString"]
        self.assertTrue(quiet.startswith('"'), quiet)
        end = quiet.index('"', 1)
        self.wine.run(quiet[1:end], *quiet[end + 1:].strip().split(" ", 1), timeout=120)

    def assert_uninstalled(self, folder):
        self.assertEqual(self.shortcuts(), [])
        self.assertEqual(self.entry(), {})
        self.assertIsNone(self.sign_in_value())
        # The uninstaller's own file, which it cannot delete while it runs, and then the folder go a
        # moment later: a copy of it in TEMP waits for it to end.
        harness.wait_until(lambda: not os.path.exists(folder), interval=0.5, message="the folder to go")

    # -- tests

    def test_silent_install_upgrade_keeping_settings_and_uninstall(self):
        self.install(self.older)
        entry = self.entry()
        self.assertEqual(set(entry), ENTRY_VALUES)
        self.assertEqual(entry["DisplayVersion"], "2.9")
        self.assertEqual(entry["Publisher"], "QUILLOW-MARSHEN")
        self.assertTrue(entry["InstallLocation"].endswith(r"\AppData\Local\Programs\QM-BBD"), entry)
        self.assertEqual(entry["UninstallString"], '"' + entry["InstallLocation"] + r'\uninstall.exe"')
        # In place (_?=), so that whoever runs it waits for it and gets its exit code.
        self.assertEqual(entry["QuietUninstallString"],
                         entry["UninstallString"] + r" /S _?=" + entry["InstallLocation"])
        self.assertEqual(entry["DisplayIcon"], entry["InstallLocation"] + r"\qm-bbd.exe,0")
        self.assertEqual((entry["NoModify"], entry["NoRepair"]), ("0x1", "0x1"))
        self.assertGreater(int(entry["EstimatedSize"], 16), 10000)  # KB: Qt alone is more
        folder = self.host_path(entry["InstallLocation"])
        self.assertEqual(self.files_in(folder), FILES)
        self.assertEqual(len(self.shortcuts()), 1)
        self.assertIsNone(self.sign_in_value())

        # The installed program runs on its own files, and the user moves it and sets an alarm. They start
        # it through a drive letter of their own for its folder, as `subst` makes one.
        for name, value in ALARM.items():
            self.wine.run("reg", "add", harness.SETTINGS_KEY, "/v", name, "/d", value, "/f")
        os.symlink(os.path.dirname(folder), os.path.join(self.wine.prefix, "dosdevices", "q:"))
        program = os.path.join(folder, "qm-bbd.exe")
        clock = self.start_clock(binary=r"Q:\QM-BBD\qm-bbd.exe", QMBBD_WINEPATH="")
        self.wine.wait_window(CLOCK_CAPTION)
        self.assertEqual(self.running_clocks(), [program])

        def dragged():
            # Moved by the window manager as a user drags it; again if a clock just shown missed it.
            window = self.wine.window(CLOCK_CAPTION)
            if window and window["outer"][:2] == (300, 250):
                return window
            self.x.run("xdotool", "windowmove", str(self.wine.x_window(CLOCK_CAPTION)), "300", "250")
            return None

        moved = harness.wait_until(dragged, interval=0.5, message="the clock to move")

        # Upgraded while it runs: the clock is asked to close, so it stores its place, and is not killed;
        # then it runs again, once, from the new files, where it was.
        self.install(self.setup)
        self.assertEqual(clock.wait_exit(), 0)
        stored = self.wine.read_settings()
        self.assertEqual({k: stored.get(k) for k in ALARM}, ALARM)
        self.assertEqual((stored.get("CLOCK-MAIN-Left"), stored.get("CLOCK-MAIN-Top")),
                         (str(moved["outer"][0] * 15), str(moved["outer"][1] * 15)))
        self.assertEqual(self.entries_named_qm_bbd(), [UNINSTALL_KEY])
        self.assertEqual(self.entry()["DisplayVersion"], "3.0")
        self.assertEqual(self.files_in(folder), FILES)
        self.assertEqual(len(self.shortcuts()), 1)

        self.wait_for_clocks([program], "the clock to run again")
        self.assertEqual(self.wine.wait_window(CLOCK_CAPTION)["outer"], moved["outer"])
        self.assertEqual(self.running_clocks(), [program])
        self.close_restarted_clock()

        self.uninstall()
        self.assert_uninstalled(folder)
        stored = self.wine.read_settings()
        self.assertEqual({k: stored.get(k) for k in ALARM}, ALARM)
        self.assertIn("CLOCK-MAIN-Left", stored)

    def test_start_at_sign_in_only_when_chosen_and_kept_by_an_upgrade(self):
        target = r"C:\Tools\QM-BBD"
        self.install(self.setup, "/D=" + target)
        folder = self.host_path(target)
        self.assertEqual(self.entry()["InstallLocation"], target)
        self.assertEqual(self.files_in(folder), FILES)
        self.assertIsNone(self.sign_in_value())

        self.install(self.setup, "/SIGNIN")
        self.assertEqual(self.sign_in_value(), '"' + target + r'\qm-bbd.exe"')
        # An upgrade goes where the installed version is, and keeps the choice.
        self.install(self.setup)
        self.assertEqual(self.sign_in_value(), '"' + target + r'\qm-bbd.exe"')
        self.assertEqual(self.entries_named_qm_bbd(), [UNINSTALL_KEY])

        # A clock with its settings window open cannot close: a silent setup gives up, says so in its
        # exit code and leaves the clock running.
        clock = self.start_clock(binary=os.path.join(folder, "qm-bbd.exe"), QMBBD_WINEPATH="")
        self.wine.click(CLOCK_CAPTION, *TIME_LABEL, button=3)
        self.wine.wait_window(SETTINGS_CAPTION)
        with self.assertRaisesRegex(RuntimeError, r"failed \(2\)"):
            self.install(self.setup)
        self.assertIsNone(clock.proc.poll())
        # So does the quiet uninstall, which waits to know it.
        with self.assertRaisesRegex(RuntimeError, r"failed \(2\)"):
            self.uninstall()
        self.assertIsNone(clock.proc.poll())
        self.assertEqual(self.entry()["InstallLocation"], target)
        self.assertEqual(self.files_in(folder), FILES)
        self.wine.close_window(SETTINGS_CAPTION)
        self.wine.wait_no_window(SETTINGS_CAPTION)
        self.close_clock(clock)

        self.uninstall()
        self.assert_uninstalled(folder)

    def test_an_install_into_another_folder_replaces_the_installed_one(self):
        self.install(self.older, "/SIGNIN")
        old_folder = self.host_path(self.entry()["InstallLocation"])
        clock = self.start_clock(ALARM, binary=os.path.join(old_folder, "qm-bbd.exe"), QMBBD_WINEPATH="")
        self.wine.wait_window(CLOCK_CAPTION)

        # One install, one entry and one clock remain, all in the new folder, with the user's choices.
        target = r"C:\Tools\QM-BBD"
        self.install(self.setup, "/D=" + target)
        self.assertEqual(clock.wait_exit(), 0)
        folder = self.host_path(target)
        self.assertFalse(os.path.exists(old_folder))
        self.assertEqual(self.files_in(folder), FILES)
        self.assertEqual(self.entries_named_qm_bbd(), [UNINSTALL_KEY])
        self.assertEqual(self.entry()["InstallLocation"], target)
        self.assertEqual(self.entry()["DisplayVersion"], "3.0")
        self.assertEqual(len(self.shortcuts()), 1)
        self.assertEqual(self.sign_in_value(), '"' + target + r'\qm-bbd.exe"')
        stored = self.wine.read_settings()
        self.assertEqual({k: stored.get(k) for k in ALARM}, ALARM)
        program = os.path.join(folder, "qm-bbd.exe")
        self.wait_for_clocks([program], "one clock, from the new folder")
        self.wine.wait_window(CLOCK_CAPTION)
        self.assertEqual(self.running_clocks(), [program])
        self.close_restarted_clock()

        self.uninstall()
        self.assert_uninstalled(folder)


if __name__ == "__main__":
    harness.main()
