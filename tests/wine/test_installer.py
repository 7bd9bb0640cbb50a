"""The installer for Windows users under Wine: silent install, upgrade in place over an older version, an
install into another folder over an earlier one, each of them failing, and uninstall, each test in a Wine
prefix made fresh for it."""

import contextlib
import glob
import hashlib
import os
import shutil
import struct
import tempfile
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
        # moment later: a copy of it in TEMP waits for it to end, and goes too.
        harness.wait_until(lambda: not os.path.exists(folder), interval=0.5, message="the folder to go")
        # %TEMP%: C:\users\<user>\Temp under Wine 8, ...\AppData\Local\Temp on Windows and later Wines.
        temp = [folder for pattern in (("Temp",), ("AppData", "Local", "Temp"))
                for folder in glob.glob(os.path.join(self.wine.prefix, "drive_c", "users", "*", *pattern))]
        self.assertTrue(temp, "no TEMP folder found")
        harness.wait_until(lambda: not any(glob.glob(os.path.join(t, "qm-bbd-uninstall-*")) for t in temp),
                           interval=0.5, message="the uninstaller's copy to leave TEMP")

    def installed_state(self, folder):
        """What makes the install in folder: its files with their contents, its entry, its shortcut and
        the start at sign-in."""
        files = {}
        for name in self.files_in(folder):
            with open(os.path.join(folder, name), "rb") as f:
                files[name] = hashlib.sha256(f.read()).hexdigest()
        return {"files": files, "entries": self.entries_named_qm_bbd(), "entry": self.entry(),
                "shortcuts": len(self.shortcuts()), "sign-in": self.sign_in_value()}

    @contextlib.contextmanager
    def held(self, path):
        """The file at path held open, sharing nothing, by another program, as a virus scanner or a backup
        program may hold it."""
        with tempfile.NamedTemporaryFile(prefix="qmbbd-hold-", delete=False) as flag, tempfile.TemporaryFile() as out:
            holder = self.wine.spawn(self.wine.probe_exe, "hold", harness.to_windows_path(path),
                                     harness.to_windows_path(flag.name), stdout=out)

            def reported():
                out.seek(0)
                return out.read().startswith(b"held") or holder.poll() is not None

            try:
                harness.wait_until(reported, interval=0.2, message="the file to be held")
                self.assertIsNone(holder.poll(), "the file could not be held")
                yield
            finally:
                os.unlink(flag.name)
                self.assertEqual(holder.wait(timeout=30), 0)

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


    def test_a_failed_upgrade_or_move_leaves_the_installed_version_running_as_it_was(self):
        self.install(self.older, "/SIGNIN")
        old_folder = self.host_path(self.entry()["InstallLocation"])
        program = os.path.join(old_folder, "qm-bbd.exe")
        clock = self.start_clock(ALARM, binary=program, QMBBD_WINEPATH="")
        self.wine.wait_window(CLOCK_CAPTION)
        target = r"C:\Tools\QM-BBD"
        folder = self.host_path(target)
        broken_uninstaller = os.path.join(old_folder, "uninstall.exe")

        def a_program_in_the_new_folder():
            # Something of the user's own, held by another program, where the new program goes.
            os.makedirs(folder)
            open(os.path.join(folder, "qm-bbd.exe"), "wb").close()

        def an_uninstaller_that_fails():
            # It removes the entry and the start at sign-in, then fails (winprobe's uninstaller mode).
            shutil.copyfile(self.wine.probe_exe, broken_uninstaller)

        # (what fails, the setup's switches, what is there before it runs, the file held, the exit code). The
        # files held are ones the clock does not load, so that it can start again while they are held.
        cases = [("an upgrade in place, a file of the install held", (), None,
                  os.path.join(old_folder, "README.txt"), 5),
                 ("an install into another folder, qm-bbd.exe there held", ("/D=" + target,),
                  a_program_in_the_new_folder, os.path.join(folder, "qm-bbd.exe"), 5),
                 ("an install into another folder, a file of the installed one held", ("/D=" + target,), None,
                  os.path.join(old_folder, "uninstall.exe"), 5),
                 ("an install into another folder, the installed one's uninstaller failing", ("/D=" + target,),
                  an_uninstaller_that_fails, None, 3)]
        for name, switches, prepare, held, code in cases:
            with self.subTest(name):
                if prepare:
                    prepare()
                before = self.installed_state(old_folder)
                new_folder_before = self.files_in(folder) if os.path.exists(folder) else None
                with self.held(held) if held else contextlib.nullcontext():
                    with self.assertRaisesRegex(RuntimeError, rf"failed \({code}\)"):
                        self.install(self.setup, *switches)
                    # The clock it closed runs again from the files it ran from, once.
                    self.wait_for_clocks([program], "the closed clock to run again")
                    self.wine.wait_window(CLOCK_CAPTION)
                self.assertEqual(clock.wait_exit(), 0)  # the first clock, closed by the first setup
                self.assertEqual(self.installed_state(old_folder), before)
                if new_folder_before is None:
                    self.assertFalse(os.path.exists(folder))
                else:
                    self.assertEqual(self.files_in(folder), new_folder_before)
                self.assertEqual(self.running_clocks(), [program])
                self.assertEqual(len(self.x.find_windows(CLOCK_CAPTION)), 1)
                stored = self.wine.read_settings()
                self.assertEqual({k: stored.get(k) for k in ALARM}, ALARM)

        # With nothing in the way any more, the same setup moves the install.
        shutil.rmtree(folder)
        self.install(self.older)  # an upgrade in place, which puts back the real uninstaller
        self.wait_for_clocks([program], "the clock to run again after the repair")
        self.install(self.setup, "/D=" + target)
        self.wait_for_clocks([os.path.join(folder, "qm-bbd.exe")], "one clock, from the new folder")
        self.assertFalse(os.path.exists(old_folder))
        self.assertEqual(self.files_in(folder), FILES)
        self.assertEqual(self.sign_in_value(), '"' + target + r'\qm-bbd.exe"')
        self.wine.wait_window(CLOCK_CAPTION)
        self.close_restarted_clock()
        self.uninstall()
        self.assert_uninstalled(folder)


if __name__ == "__main__":
    harness.main()
