"""The zip for Windows users: unpacked anywhere, its qm-bbd.exe runs with nothing but its own files."""

import os
import shutil
import tempfile
import zipfile

import harness
from harness import CLOCK_CAPTION

FOLDER = "qm-bbd-3.0-windows-x86_64"
CONTENTS = {"qm-bbd.exe", "README.txt", "Qt6Core.dll", "Qt6Gui.dll", "Qt6Widgets.dll", "platforms/qwindows.dll",
            "styles/qwindowsvistastyle.dll", "libstdc++-6.dll", "libgcc_s_seh-1.dll", "libwinpthread-1.dll"}


class Package(harness.WineTest):
    def test_the_unpacked_zip_runs_on_its_own_dlls_and_plugins(self):
        path = os.environ.get("QMBBD_WINDOWS_ZIP")
        self.assertTrue(path and os.path.exists(path), f"no zip at {path}")
        with zipfile.ZipFile(path) as archive:
            names = {n[len(FOLDER) + 1:] for n in archive.namelist() if not n.endswith("/")}
            self.assertEqual(names, CONTENTS)
            self.assertIn(b"\r\n", archive.read(f"{FOLDER}/README.txt"))
            # A folder with a space, as "Program Files" or a user's name has.
            target = tempfile.mkdtemp(prefix="qmbbd unpacked-")
            self.addCleanup(shutil.rmtree, target, True)
            archive.extractall(target)

        # No DLL folders on WINEPATH: what the program loads must come from its own folder.
        clock = self.start_clock(binary=os.path.join(target, FOLDER, "qm-bbd.exe"), QMBBD_WINEPATH="")
        self.assertEqual(self.wine.wait_window(CLOCK_CAPTION)["outer"][:2], (67, 67))
        self.close_clock(clock)
        self.assertEqual(self.wine.read_settings().get("CLOCK-MAIN-Left"), "1000")
        self.assertEqual(clock.stderr_text().strip(), "")


if __name__ == "__main__":
    harness.main()
