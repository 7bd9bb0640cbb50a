#!/usr/bin/env bash
# Makes the screenshots in docs/: every window of the real program (Release build unless QMBBD_BINARY
# names another) on Xvfb + openbox under the en_US region, each cropped to its outer frame, and the tooltip
# of an alarm's time box (docs/alarm-time-tooltip.png, for docs/using.md); then the clock
# and the alarm editor as GNOME (mutter), KDE Plasma (kwin_x11 with Breeze) and Xfce (xfwm4) frame them
# (docs/clock-gnome.png, docs/alarm-settings-kde.png...).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/setup.sh"

install_packages "${BASE_PACKAGES[@]}" "${DESKTOP_PACKAGES[@]}"
if [[ -z "${QMBBD_BINARY:-}" ]]; then
  BUILD_TARGETS=(qm-bbd)
  configure_and_build build-release Release -DQMBBD_TESTS=OFF
fi

QMBBD_BINARY="${QMBBD_BINARY:-$ROOT/build-release/app/qm-bbd}" python3 - "$ROOT" <<'PY'
import os, subprocess, sys, tempfile, time
sys.path.insert(0, os.path.join(sys.argv[1], "tests", "e2e"))
import harness
from test_region_us import US, clock_text
from test_alarm_editor import centre

docs = os.path.join(sys.argv[1], "docs")
LABEL = centre(960, 120, 2355, 675)
COLORS_BUTTON = centre(240, 1080, 1695, 375)
ALARM_SETTINGS_BUTTON = centre(4080, 1080, 1815, 375)
TEST_BUTTON = centre(2160, 7320, 3015, 495)
OK = centre(6480, 2400, 1935, 495)
EX_LEFT = centre(240, 600, 975, 885)
SLOT_1_TIME = centre(120 + 2280, 600 + 240, 975, 285)
RED = (255, 0, 0)


def grab(x, wid, name, flashing=False):
    """Saves the window's outer frame as docs/<name>.png, just after a second boundary; a notification
    window while its "!!!" marks show."""
    time.sleep(1.2 - time.time() % 1.0)
    left, top, width, height = x.frame_geometry(wid)
    cx, cy, _, _ = x.client_geometry(wid)
    out = os.path.join(docs, name + ".png")
    for _ in range(20):
        raw = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=x.env(),
                             capture_output=True, check=True).stdout
        marks = harness._parse_ppm(raw).colours(cx + EX_LEFT[0] - 20, cy + EX_LEFT[1] - 10, 40, 20)
        if not flashing or RED in marks:
            break
        time.sleep(0.1)
    subprocess.run(["convert", "ppm:-", "-crop", f"{width}x{height}+{left}+{top}", "+repage", out],
                   input=raw, check=True)
    print(f"{out}: {width}x{height} at {left},{top}")


def grab_tooltip(x, wid, at, name):
    """Rests the pointer on the control at `at` of the window and saves the area under it, tooltip
    included, as docs/<name>.png."""
    cx, cy, _, _ = x.client_geometry(wid)
    x.run("xdotool", "mousemove", "--window", str(wid), str(at[0]), str(at[1]))
    time.sleep(2.0)  # Qt shows a tooltip after the pointer rests for a moment
    out = os.path.join(docs, name + ".png")
    raw = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=x.env(),
                         capture_output=True, check=True).stdout
    left, top = cx + at[0] - 190, cy + at[1] - 40
    subprocess.run(["convert", "ppm:-", "-crop", f"500x100+{left}+{top}", "+repage", out], input=raw, check=True)
    print(f"{out}: 500x100 at {left},{top}")


def every_window():
    """Every window on openbox: docs/<window>.png."""
    x = harness.XSession(desktop="openbox")
    try:
        with tempfile.TemporaryDirectory() as config:
            fires = int(time.time()) + 4
            harness.write_store(config, {
                "ENABLE_ALARMS_TICKBOX": "1", "ALARM_1_TICKBOX": "1", "ALARM_1_NAME_TEXTBOX": "Stand-up",
                "ALARM_1_TIME_TEXTBOX": clock_text(fires), "ALARM_1_DISPLAY_MESSAGE_TICKBOX": "1",
                "ALARM_1_MESSAGE_TEXTBOX": "Team meeting in room 4", "ALARM_1_RUN_COMMAND_TICKBOX": "1",
                "RUN_HIDDEN_1_TICKBOX": "1", "ALARM_1_RUN_COMMAND_TEXTBOX": "/bin/true",
                "ALARM_1_MESSAGE_AUTO_CLOSE_TICKBOX": "0"})
            clock = x.start_clock(config, env=US)
            wid = x.wait_window(harness.CLOCK_CAPTION)
            note = x.wait_window("QM-BBD - V3 - !!! ALARM NOTIFICATION - !!! - Stand-up", timeout=10)
            grab(x, note, "notification", flashing=True)
            x.click(note, *OK)
            x.wait_no_window("QM-BBD - V3 - !!! ALARM NOTIFICATION - !!! - Stand-up")
            grab(x, wid, "clock")

            x.right_click(wid, *LABEL)
            settings = x.wait_window("QM - BBD - V3 - SETTINGS")
            grab(x, settings, "settings")
            x.click(settings, *COLORS_BUTTON)
            colours = x.wait_window("QM-BBD - V3 - SET CLOCK COLORS")
            grab(x, colours, "colours")
            x.close_window(colours)
            x.wait_no_window("QM-BBD - V3 - SET CLOCK COLORS")
            x.click(settings, *ALARM_SETTINGS_BUTTON)
            editor = x.wait_window("QM-BBD - V3 - ALARM SETTINGS")
            grab(x, editor, "alarm-settings")
            grab_tooltip(x, editor, SLOT_1_TIME, "alarm-time-tooltip")
            x.click(editor, *TEST_BUTTON)
            test = x.wait_window(
                "QM-BBD - V3 - !!! ALARM TEST NOTIFICATION - MANUAL COMMAND ONLY - SETTINGS NOT SAVED !!!")
            grab(x, test, "test-notification", flashing=True)
            for window in (test, editor, settings, wid):
                x.close_window(window)
                time.sleep(0.3)
            clock.wait_exit()
    finally:
        x.close()


def clock_and_editor(desktop, suffix):
    """The clock and the alarm editor as another desktop's window manager frames them."""
    x = harness.XSession(desktop=desktop)
    try:
        with tempfile.TemporaryDirectory() as config:
            clock = x.start_clock(config, env=US)
            wid = x.wait_window(harness.CLOCK_CAPTION, timeout=20)
            grab(x, wid, "clock-" + suffix)
            x.right_click(wid, *LABEL)
            settings = x.wait_window("QM - BBD - V3 - SETTINGS")
            x.click(settings, *ALARM_SETTINGS_BUTTON)
            editor = x.wait_window("QM-BBD - V3 - ALARM SETTINGS")
            grab(x, editor, "alarm-settings-" + suffix)
            for window in (editor, settings, wid):
                x.close_window(window)
                time.sleep(0.3)
            clock.wait_exit()
    finally:
        x.close()


every_window()
for desktop, suffix in (("mutter-x11", "gnome"), ("kwin", "kde"), ("xfwm4", "xfce")):
    clock_and_editor(desktop, suffix)
PY
