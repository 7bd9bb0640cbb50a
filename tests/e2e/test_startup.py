"""Start-up and shut-down of the real program on a fresh store."""

import os
import shutil

import harness


class Startup(harness.E2ETest):
    def test_fresh_store_opens_one_clock_window_and_polite_close_ends_the_program(self):
        clock, wid = self.start_clock_window()
        self.assertEqual(self.x.find_windows(harness.CLOCK_CAPTION), [wid])
        self.assertTrue(clock.running())

        self.x.close_window(wid)

        self.assertEqual(clock.wait_exit(), 0)
        self.assertEqual(self.x.find_windows(harness.CLOCK_CAPTION), [])
        self.assertEqual(clock.stderr_text(), "")

    def test_another_name_reads_and_writes_only_its_own_section(self):
        # The name the program is started by counts: a link is not the file it points to, and on Linux a
        # dot in the name is part of it.
        for name, make in (("kitchen-clock", os.symlink), ("clock.v2", shutil.copy)):
            with self.subTest(name=name):
                path = os.path.join(self.config_home, name)
                make(harness.binary_path(), path)
                own = {"CLOCK-MAIN-Left": "3000", "CLOCK-MAIN-Top": "1995"}
                other = {"CLOCK-MAIN-Left": "6000", "CLOCK-MAIN-Top": "6000", "CLOCK-MAIN-Width": "6000"}
                harness.write_store(self.config_home, other, "qm-bbd")

                clock = self.start_clock(store=own, binary=path)
                wid = self.x.wait_window(harness.CLOCK_CAPTION)
                self.assertEqual(self.x.frame_geometry(wid), (200, 133, 229, 81))
                self.x.close_window(wid)

                self.assertEqual(clock.wait_exit(), 0)
                self.assertEqual(harness.read_store(self.config_home, name), own)
                self.assertEqual(harness.read_store(self.config_home, "qm-bbd"), other)


if __name__ == "__main__":
    harness.main()
