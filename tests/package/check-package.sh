#!/usr/bin/env bash
# Checks a Debian package made by ./scripts/package: its file list and dependencies, its desktop entry
# and metainfo by their validators, lintian (no errors), and that its unpacked binary starts under
# Xvfb + openbox and shows the program's icon and window class.
# Usage: tests/package/check-package.sh build-package/qm-bbd_<version>_<arch>.deb
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/setup.sh"

install_packages "${BASE_PACKAGES[@]}" "${CHECK_PACKAGES[@]}"
deb="$(realpath "$1")"
id=com.quillowmarshen.QmBbd
failures=0
fail() {
  echo "package check: $*" >&2
  failures=$((failures + 1))
}

files="$(dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's#^\./#/#')"
expected=(
  /usr/bin/qm-bbd
  "/usr/share/applications/$id.desktop"
  "/usr/share/metainfo/$id.metainfo.xml"
  "/usr/share/icons/hicolor/scalable/apps/$id.svg"
  /usr/share/man/man1/qm-bbd.1.gz
  /usr/share/doc/qm-bbd/README.md
  /usr/share/doc/qm-bbd/docs/settings.md
  /usr/share/doc/qm-bbd/docs/clock.png
  /usr/share/doc/qm-bbd/copyright
  /usr/share/doc/qm-bbd/changelog.gz
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for file in "${expected[@]}"; do
  grep -qxF "$file" <<<"$files" || fail "$file is not in the package"
done

depends="$(dpkg-deb -f "$deb" Depends)"
# Debian 13 renamed some libraries for 64-bit time (libqt6core6t64): either name will do.
for library in libqt6widgets6 libqt6gui6 libqt6core6 libxcb1 libc6 qt6-qpa-plugins; do
  grep -qE "\b$library(t64)?\b" <<<"$depends" || fail "Depends lacks $library: $depends"
done

recommends="$(dpkg-deb -f "$deb" Recommends)"
for package in libcanberra0 libcanberra-pulse sound-theme-freedesktop; do
  grep -q "\b$package\b" <<<"$recommends" || fail "Recommends lacks $package: $recommends"
done

unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
desktop-file-validate "$unpacked/usr/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$unpacked/usr/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"

lintian --fail-on error "$deb" || fail "lintian reports errors"

# The unpacked binary, not the build tree's: start-up to a mapped window, icon and window class.
for test in test_startup test_desktop; do
  QMBBD_BINARY="$unpacked/usr/bin/qm-bbd" python3 -B "$ROOT/tests/e2e/$test.py" || fail "$test on the unpacked binary"
done

if ((failures)); then
  echo "package check: $failures failure(s) in $deb" >&2
  exit 1
fi
echo "package check: $deb is fine"
