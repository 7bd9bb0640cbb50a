#!/bin/sh
# Builds the Win32 backends and their test program with MinGW-w64 and runs it under 64-bit Wine,
# in a fresh Wine prefix and on an Xvfb display of its own.
# Usage: run-wine-tests.sh [build folder]. Exits 77 (skipped) when the compiler or Wine is missing.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build-win32}

skip() {
    echo "SKIPPED: $*"
    exit 77
}
fail() {
    echo "FAILED: $*"
    exit 1
}

command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 || command -v x86_64-w64-mingw32-g++ >/dev/null 2>&1 ||
    skip "no MinGW-w64 compiler (Debian: g++-mingw-w64-x86-64-posix)"
. "$here/../support/find-wine.sh"
[ -n "$wine" ] || skip "no Wine (Debian: wine wine64)"

# The host build's flags (sanitizers, another compiler) mean nothing to the cross build.
unset CC CXX CFLAGS CXXFLAGS LDFLAGS
generator=""
command -v ninja >/dev/null 2>&1 && generator="-GNinja"
launcher=""
command -v ccache >/dev/null 2>&1 && launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
mkdir -p "$build"
cmake -S "$here" -B "$build" $generator $launcher -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >"$build/configure.log" 2>&1 ||
    { cat "$build/configure.log"; fail "configure"; }
cmake --build "$build" || fail "build"

export WINEPREFIX="$build/wineprefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX"

xvfb=""
cleanup() {
    command -v wineserver >/dev/null 2>&1 && [ -d "$WINEPREFIX" ] && wineserver -k 2>/dev/null
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null
        wait "$xvfb" 2>/dev/null
    fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# A display of its own, numbered away from the ones test harnesses usually pick: the test moves the
# focus around, which would upset anything else running on a shared display at the same time.
if command -v Xvfb >/dev/null 2>&1; then
    for number in $(seq 140 180); do
        [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] && continue
        Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        xvfb=$!
        for _ in $(seq 100); do
            [ -e "/tmp/.X11-unix/X$number" ] && break
            kill -0 "$xvfb" 2>/dev/null || break
            sleep 0.1
        done
        if [ -e "/tmp/.X11-unix/X$number" ] && kill -0 "$xvfb" 2>/dev/null; then
            DISPLAY=":$number"
            export DISPLAY
            break
        fi
        xvfb=""
    done
    [ -n "$xvfb" ] || fail "Xvfb did not start"
fi
[ -n "${DISPLAY:-}" ] || fail "no display: install Xvfb or set DISPLAY"

# A PulseAudio of its own with a null sink, recorded, so that what the alarm sound plays through Wine
# (winepulse) is heard; without pulseaudio, parec or python3 the sound goes unmeasured.
pulse=""
recorder=""
if command -v pulseaudio >/dev/null 2>&1 && command -v parec >/dev/null 2>&1 && command -v python3 >/dev/null 2>&1; then
    pulsedir="$build/pulse"
    rm -rf "$pulsedir"
    mkdir -p "$pulsedir/runtime"
    chmod 700 "$pulsedir/runtime"
    PULSE_SERVER="unix:$pulsedir/native"
    export PULSE_SERVER
    HOME="$pulsedir" XDG_RUNTIME_DIR="$pulsedir/runtime" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
        --use-pid-file=no -L "module-null-sink sink_name=t" \
        -L "module-native-protocol-unix socket=$pulsedir/native auth-anonymous=1" >"$pulsedir/log" 2>&1 &
    pulse=$!
    for _ in $(seq 100); do
        pactl info >/dev/null 2>&1 && break
        sleep 0.1
    done
    if pactl info >/dev/null 2>&1; then
        parec -d t.monitor --raw --format=s16le --rate=22050 --channels=1 --latency-msec=20 >"$pulsedir/heard.raw" &
        recorder=$!
    else
        echo "NOTE pulseaudio did not answer: the sound goes unmeasured"
        unset PULSE_SERVER
    fi
fi
stop_pulse() {
    [ -n "$recorder" ] && kill "$recorder" 2>/dev/null && wait "$recorder" 2>/dev/null
    [ -n "$pulse" ] && kill "$pulse" 2>/dev/null && wait "$pulse" 2>/dev/null
    recorder=""
    pulse=""
}
trap 'stop_pulse; cleanup' EXIT

echo "Wine: $("$wine" --version 2>/dev/null), prefix $WINEPREFIX, display $DISPLAY"
"$wine" wineboot -i >"$build/wineboot.log" 2>&1 || { cat "$build/wineboot.log"; fail "wineboot"; }
"$wine" "$build/qmbbd_win32_tests.exe"
status=$?
if [ -n "$recorder" ]; then
    sleep 0.5
    stop_pulse
    python3 "$here/heard.py" "$pulsedir/heard.raw" || status=1
fi
exit $status
