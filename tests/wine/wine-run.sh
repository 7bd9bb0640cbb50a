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

# The fonts a Windows desktop has and the program's design names, stood in for the way Wine takes them:
# Wine's own Tahoma in the Windows font folder (Debian's Wine 8 does not find the fonts of fonts-wine
# by itself), and Liberation Sans, which has Arial's metrics, registered as the replacement of Arial,
# Arial Black and MS Sans Serif (Wine has no Arial; its MS Sans Serif is not in the folder either).
# ClearType, Windows' own default: Wine draws Tahoma's small sizes without it from broken bitmaps.
# The fonts also go to the offscreen platform's font folder (QT_QPA_FONTDIR, see --qtest below).
windows_fonts() {
    fonts="$prefix/drive_c/windows/Fonts"
    mkdir -p "$fonts" &&
        cp /usr/share/wine/fonts/tahoma.ttf /usr/share/fonts/truetype/liberation2/LiberationSans-*.ttf "$fonts" ||
        { echo "no Wine Tahoma or Liberation Sans (Debian: fonts-wine fonts-liberation2)" >&2; return 1; }
    for family in "Arial" "Arial Black" "MS Sans Serif"; do
        "$wine" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$family" /d "Liberation Sans" /f || return 1
    done
    "$wine" reg add 'HKCU\Control Panel\Desktop' /v FontSmoothingType /t REG_DWORD /d 2 /f
}

# Two tests may start at once on a new prefix: the first makes it, the other waits for it.
if [ ! -f "$prefix/.qmbbd-prefix" ]; then
    mkdir -p "$(dirname "$prefix")"
    (
        flock 9
        if [ ! -f "$prefix/.qmbbd-prefix" ]; then
            rm -rf "$prefix"
            "$wine" wineboot -i >/dev/null 2>&1 && windows_fonts >/dev/null && touch "$prefix/.qmbbd-prefix"
        fi
    ) 9>"$prefix.lock"
    [ -f "$prefix/.qmbbd-prefix" ] || { echo "making the Wine prefix $prefix failed" >&2; exit 1; }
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
    # the prefix's own environment (HKCU\Environment), which every program started in it gets. Qt's
    # offscreen platform for Windows asks Windows for no fonts: it reads the font folder it is given.
    if [ ! -f "$prefix/.qmbbd-offscreen" ]; then
        (
            flock 9
            [ -f "$prefix/.qmbbd-offscreen" ] ||
                { "$wine" reg add 'HKCU\Environment' /v QT_QPA_PLATFORM /d offscreen /f >/dev/null 2>&1 &&
                    "$wine" reg add 'HKCU\Environment' /v QT_QPA_FONTDIR /d 'C:\windows\Fonts' /f >/dev/null 2>&1 &&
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
