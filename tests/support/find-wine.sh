# Sourced by the scripts that run Windows programs: sets $wine to the 64-bit Wine loader, or to "".
# shellcheck shell=sh
wine=""
for candidate in wine64 /usr/lib/wine/wine64 wine; do
    if command -v "$candidate" >/dev/null 2>&1; then
        wine=$(command -v "$candidate")
        break
    fi
done
