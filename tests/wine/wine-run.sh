#!/bin/sh
# Runs a Windows program of the Windows build under 64-bit Wine: CTest's emulator for the cross-built
# tests, and the end-to-end harness's way of starting qm-bbd.exe.
# Usage: wine-run.sh BUILD PROGRAM [ARGUMENTS...]
#        wine-run.sh BUILD --fresh      makes the prefix anew
#        wine-run.sh BUILD --qtest PROGRAM [ARGUMENTS...]   runs a Qt Test program offscreen and
#                                        prints its report (under Wine it does not reach standard output)
#   BUILD  the Windows build folder: its Wine prefix is BUILD/wineprefix (made on first use, shared by
#          its tests); BUILD/wine-dll-dirs.txt lists the host folders of the DLLs the program loads
#          (Qt, the MinGW runtime), one a line; QMBBD_WINEPATH, when set (even empty), is used instead
# Wine passes the environment on, so QT_QPA_PLATFORM=offscreen and friends reach the program.
set -u
[ $# -ge 2 ] || { echo "usage: wine-run.sh BUILD PROGRAM [ARGUMENTS...]" >&2; exit 2; }
build=$1
shift
prefix=${QMBBD_WINEPREFIX:-$build/wineprefix}

. "$(dirname "$0")/../support/find-wine.sh"
[ -n "$wine" ] || { echo "no Wine (Debian: wine wine64)" >&2; exit 1; }

export WINEPREFIX="$prefix" WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG="${WINEDEBUG:--all}"

if [ "${1:-}" = "--fresh" ]; then
    [ -d "$prefix" ] && WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1
    rm -rf "$prefix"
fi

# Two tests may start at once on a new prefix: the first makes it, the other waits for it.
if [ ! -f "$prefix/.qmbbd-ready" ]; then
    mkdir -p "$(dirname "$prefix")"
    (
        flock 9
        if [ ! -f "$prefix/.qmbbd-ready" ]; then
            rm -rf "$prefix"
            "$wine" wineboot -i >/dev/null 2>&1 && touch "$prefix/.qmbbd-ready"
        fi
    ) 9>"$prefix.lock"
    [ -f "$prefix/.qmbbd-ready" ] || { echo "wineboot failed for $prefix" >&2; exit 1; }
fi

path=""
while IFS= read -r folder; do
    [ -n "$folder" ] && path="$path${path:+;}Z:$(printf '%s' "$folder" | tr '/' '\\')"
done <"$build/wine-dll-dirs.txt"
export WINEPATH="${QMBBD_WINEPATH-$path}"
if [ "$1" = "--fresh" ]; then
    # The Wine processes that made the prefix have no display: they must be gone before a test's
    # program starts, or its windows would go to their desktop instead of the test's.
    wineserver -w
    exit 0
fi
if [ "$1" = "--qtest" ]; then
    shift
    # Wine hands no QT_* variable of the host to a Windows program: the offscreen platform is set in
    # the prefix's own environment (HKCU\Environment), which every program started in it gets.
    if [ ! -f "$prefix/.qmbbd-offscreen" ]; then
        (
            flock 9
            [ -f "$prefix/.qmbbd-offscreen" ] ||
                { "$wine" reg add 'HKCU\Environment' /v QT_QPA_PLATFORM /d offscreen /f >/dev/null 2>&1 &&
                    touch "$prefix/.qmbbd-offscreen"; }
        ) 9>"$prefix.lock"
    fi
    report=$(mktemp)
    "$wine" "$@" -o "Z:$(printf '%s' "$report" | tr '/' '\\'),txt"
    status=$?
    cat "$report"
    rm -f "$report"
    exit $status
fi
exec "$wine" "$@"
