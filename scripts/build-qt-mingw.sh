#!/usr/bin/env bash
# Builds Qt 6.4.2 (qtbase: Core, Gui, Widgets, Test, the windows/offscreen/minimal platform plugins,
# the Vista style) for 64-bit Windows with Debian 12's MinGW-w64 (posix threads), from Debian's own
# qt6-base source package, and packs it as qt-6.4.2-mingw-w64-x86_64.tar.xz (relocatable: the CMake
# package files find their prefix themselves). About 45 minutes on 2 cores.
# Usage: scripts/build-qt-mingw.sh [--help] [WORKDIR]   (default /tmp/qt-mingw-build)
# scripts/build-windows runs it when no Qt for MinGW is found, with WORKDIR in its cache folder.
# Installing packages and enabling Debian's source lists needs root: through sudo otherwise.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
help_if_asked "$0" "$@"
as_root() { if ((EUID != 0)); then sudo "$@"; else "$@"; fi; }
W="${1:-/tmp/qt-mingw-build}"
mkdir -p "$W" && cd "$W"

# The host Qt of the same version provides moc/rcc/uic (QT_HOST_PATH); the source comes from deb-src.
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y qt6-base-dev qt6-base-dev-tools g++-mingw-w64-x86-64-posix cmake ninja-build dpkg-dev
if ! apt-cache showsrc qt6-base >/dev/null 2>&1 || [ -z "$(apt-cache showsrc qt6-base 2>/dev/null)" ]; then
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | as_root tee /etc/apt/sources.list.d/zz-debsrc.sources >/dev/null
  as_root apt-get update
fi
[ -f qt6-base_6.4.2+dfsg.orig.tar.xz ] || apt-get source --download-only qt6-base
[ -d qtbase-everywhere-src-6.4.2 ] || tar xf qt6-base_6.4.2+dfsg.orig.tar.xz
SRC="$W/qtbase-everywhere-src-6.4.2"

# Debian's source drops 3rdparty/wintab, so tablet support is off. With OpenGL off, Qt 6.4's Windows
# plugin still includes GL headers under QT_CONFIG(dynamicgl): guard those two places.
sed -i 's/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' \
  "$SRC/src/plugins/platforms/windows/qwindowswindow.cpp"

PREFIX="$W/qt-6.4.2-mingw-w64-x86_64"
cat > "$W/mingw.cmake" <<TC
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 $PREFIX)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TC

cmake -S "$SRC" -B "$W/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$W/mingw.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
  -DQT_QMAKE_TARGET_MKSPEC=win32-g++ -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF \
  -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_icu=OFF \
  -DFEATURE_tabletevent=OFF \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
  -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
  -DFEATURE_system_doubleconversion=OFF
cmake --build "$W/build" --parallel
cmake --install "$W/build"
find "$PREFIX" -name '*.dll' -exec x86_64-w64-mingw32-strip --strip-unneeded {} \;
rm -rf "$PREFIX/doc"
tar -C "$W" -cJf "$W/qt-6.4.2-mingw-w64-x86_64.tar.xz" "$(basename "$PREFIX")"
echo "$W/qt-6.4.2-mingw-w64-x86_64.tar.xz"
