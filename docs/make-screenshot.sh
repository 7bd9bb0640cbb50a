#!/usr/bin/env bash
# Makes docs/clock.png: the real clock (Release build, fresh settings) on Xvfb + openbox,
# cropped to the clock window's outer frame.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/setup.sh"

install_packages "${BASE_PACKAGES[@]}"
BUILD_TARGETS=(qm-bbd)
configure_and_build build-release Release -DQMBBD_TESTS=OFF

QMBBD_BINARY="${QMBBD_BINARY:-$ROOT/build-release/app/qm-bbd}" python3 - "$ROOT" <<'PY'
import os, subprocess, sys, tempfile, time
sys.path.insert(0, os.path.join(sys.argv[1], "tests", "e2e"))
import harness

out = os.path.join(sys.argv[1], "docs", "clock.png")
x = harness.XSession()
try:
    with tempfile.TemporaryDirectory() as config:
        clock = x.start_clock(config)
        wid = x.wait_window(harness.CLOCK_CAPTION)
        # Let the first ticks land, then grab just after a second boundary.
        time.sleep(2.2 - time.time() % 1.0)
        left, top, width, height = x.frame_geometry(wid)
        subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{left}+{top}", "+repage",
                        out], env=x.env(), check=True)
        x.close_window(wid)
        clock.wait_exit()
        print(f"{out}: {width}x{height} at {left},{top}")
finally:
    x.close()
PY
