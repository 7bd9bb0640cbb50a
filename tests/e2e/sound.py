"""A PulseAudio of a test's own with one null sink, and a recorder of what reaches it: what the alarm sounds like
to a user, for the Linux clock and for qm-bbd.exe under Wine (whose PulseAudio driver reaches it too)."""

import array
import math
import os
import shutil
import subprocess
import tempfile
import threading
import time
import unittest

try:
    import x11_harness as harness  # the name the Wine harness loads the Linux harness under
except ImportError:
    import harness

RATE = 16000
# RMS of 16-bit samples: the freedesktop alarm peaks in the thousands; a silent sink records 0.
HEARD = 300
SILENT = 30
class SoundServer:
    """pulseaudio with one null sink "t", reached at `address` by whoever is told PULSE_SERVER."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="qmbbd-pulse-")
        runtime = os.path.join(self.dir, "runtime")
        os.mkdir(runtime, 0o700)
        socket = os.path.join(self.dir, "native")
        self.address = "unix:" + socket
        self.env = dict(os.environ, HOME=self.dir, XDG_RUNTIME_DIR=runtime, PULSE_SERVER=self.address)
        self.log = open(os.path.join(self.dir, "pulseaudio.log"), "wb")
        self.proc = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "-L", "module-null-sink sink_name=t", "-L", f"module-native-protocol-unix socket={socket} auth-anonymous=1"],
            env=self.env, stdout=self.log, stderr=self.log, stdin=subprocess.DEVNULL,
            preexec_fn=harness._child_setup)  # pylint: disable=protected-access
        harness.wait_until(self._answers, timeout=10, message="pulseaudio to answer")

    def _answers(self):
        return subprocess.run(["pactl", "info"], env=self.env, capture_output=True).returncode == 0

    def close(self):
        harness.stop(self.proc)
        self.log.close()
        shutil.rmtree(self.dir, True)


class Recorder:
    """Records the null sink's monitor; level(start, end) is the loudest 50 ms RMS between two moments."""

    def __init__(self, server):
        self.proc = subprocess.Popen(
            ["parec", "-d", "t.monitor", "--raw", "--format=s16le", f"--rate={RATE}", "--channels=1",
             "--latency-msec=20"], env=server.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            preexec_fn=harness._child_setup)  # pylint: disable=protected-access
        self.blocks = []  # (arrival time, RMS of 50 ms)
        self.lock = threading.Lock()
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        size = RATE // 20 * 2
        pending = b""
        while True:
            data = os.read(self.proc.stdout.fileno(), size)
            if not data:
                return
            pending += data
            while len(pending) >= size:
                samples = array.array("h", pending[:size])
                pending = pending[size:]
                rms = math.sqrt(sum(s * s for s in samples) / len(samples))
                with self.lock:
                    self.blocks.append((time.time(), rms))

    def level(self, start, end):
        with self.lock:
            levels = [rms for moment, rms in self.blocks if start <= moment <= end]
        return max(levels, default=0.0)

    def first_heard(self, start, end):
        with self.lock:
            return next((moment for moment, rms in self.blocks if start <= moment <= end and rms >= HEARD), None)

    def close(self):
        harness.stop(self.proc)
        self.thread.join(timeout=5)
        self.proc.stdout.close()


def require_tools():
    """Skips the test file where the sound server or its recorder is not installed."""
    for program in ("pulseaudio", "parec", "pactl"):
        if not shutil.which(program):
            raise unittest.SkipTest(f"{program} is not installed (Debian: pulseaudio pulseaudio-utils)")
