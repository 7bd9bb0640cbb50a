"""Start-up and shut-down of the real program on a fresh store."""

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


if __name__ == "__main__":
    harness.main()
