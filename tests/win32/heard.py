#!/usr/bin/env python3
"""Checks what the null sink heard while qmbbd_win32_tests.exe rang: 22050 Hz mono s16le.

The program loops the beeps for 1.5 s, stops, waits 1.5 s and loops the scheme's alarm (the same beeps)
for 0.5 s. Heard: 880 Hz beeps at about half scale, and a silence longer than any pause inside the
loop, which only stopping makes."""
import array
import sys

RATE = 22050
WINDOW = RATE // 20  # 50 ms


def main(path):
    samples = array.array("h", open(path, "rb").read())
    windows = [samples[i:i + WINDOW] for i in range(0, len(samples) - WINDOW + 1, WINDOW)]
    loud = [i for i, w in enumerate(windows) if max(abs(x) for x in w) > 4000]
    failures = 0

    def check(ok, what, detail):
        nonlocal failures
        print(f"{'PASS' if ok else 'FAIL'} heard: {what}: {detail}")
        failures += not ok

    check(bool(loud), "the beeps reach the sound server", f"{len(loud)} loud 50 ms windows")
    if not loud:
        return 1
    peak = max(abs(x) for x in samples)
    check(12000 < peak < 20000, "at about half scale", str(peak))
    # The loudest window's pitch, from its rising zero crossings.
    best = max(loud, key=lambda i: sum(abs(x) for x in windows[i]))
    w = windows[best]
    rises = sum(1 for k in range(1, len(w)) if w[k - 1] < 0 <= w[k])
    check(40 <= rises <= 48, "880 Hz", f"{rises * 20} Hz")
    longest = max((b - a for a, b in zip(loud, loud[1:])), default=0) * WINDOW / RATE
    check(longest >= 1.0, "falls silent when stopped and rings again", f"longest silence {longest:.2f} s")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
