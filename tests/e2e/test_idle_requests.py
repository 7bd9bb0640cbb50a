"""The idle clock's cost at the X server: with a dock stacked above it, as a panel is, and another
program's window active, a second with nothing to change sends only the new second's pixels: no question
to the server (no reply comes back), nothing to the window manager. Counted with xtrace between the clock
and the server."""

import os
import re
import shutil
import time

import harness
import test_ontop

SETTLE_SECONDS = 4.0
COUNTED_SECONDS = 6.0
# A repaint of the time label: its pixels, clipped, over the socket.
REPAINT = {"PutImage", "SetClipRectangles", "ChangeGC", "CopyArea", "PolyFillRectangle"}
REQUEST = re.compile(r"^\d+:<:[0-9a-f]+:\s*\d+: (?:[\w-]+-)?Request\(\d+(?:,\d+)?\): (\w+)")
REPLY = re.compile(r"^\d+:>:[0-9a-f]+:\s*\d+: Reply to (\w+)")


class IdleRequests(harness.E2ETest):
    def setUp(self):
        super().setUp()
        if shutil.which("xtrace") is None:
            self.skipTest("xtrace is not installed (Debian package xtrace)")

    def start_traced_clock(self, trace):
        """qm-bbd through xtrace on a display of its own that forwards to the session's."""
        harness.write_store(self.config_home, {"AlwaysOnTop_TICKBOX": "1"})
        fake = f":{100 + os.getpid() % 800}"
        env = self.x.env(XDG_CONFIG_HOME=self.config_home, QT_QPA_PLATFORM="xcb")
        proc = self.x.spawn(["xtrace", "-n", "-d", self.x.display, "-D", fake, "-o", trace, "--",
                             harness.binary_path()], env=env)
        self.addCleanup(harness.stop, proc)
        return self.x.wait_window(harness.CLOCK_CAPTION, timeout=20)

    def add_dock_above(self):
        dock = self.x.spawn(["xclock", "-geometry", "1280x60+0+0", "-update", "3600"])
        self.addCleanup(harness.stop, dock)
        wid = harness.wait_until(lambda: next((w for w in self.x.client_windows()
                                               if self.x.property(w, "_NET_WM_PID") == [dock.pid]), None),
                                 message="the dock's window")
        self.x.make_dock_above(wid)
        return wid

    def test_an_idle_second_asks_the_server_nothing(self):
        trace = os.path.join(self.config_home, "xtrace.txt")
        clock = self.start_traced_clock(trace)
        dock = self.add_dock_above()
        # Another program's window in front, which the clock keeps below itself.
        other = test_ontop.AlwaysOnTop.start_other_window(self)
        order = self.x.root_property("_NET_CLIENT_LIST_STACKING")
        self.assertGreater(order.index(dock), order.index(clock), "the dock is stacked over the clock")
        time.sleep(SETTLE_SECONDS)
        self.assertEqual(self.x.active_window(), other)

        with open(trace, errors="replace") as f:
            f.seek(0, os.SEEK_END)
            time.sleep(COUNTED_SECONDS)
            lines = f.read().splitlines()
        requests = [m.group(1) for m in map(REQUEST.match, lines) if m]
        replies = [m.group(1) for m in map(REPLY.match, lines) if m]
        self.assertTrue(requests, "the clock sent nothing: is it ticking?")
        self.assertEqual([r for r in requests if r not in REPAINT], [], "requests beside the repaint")
        self.assertEqual(replies, [], "round trips to the server")


if __name__ == "__main__":
    harness.main()
