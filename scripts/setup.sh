# Shared set-up of the scripts in scripts/ (sourced, not run): the package lists, installing what is
# missing, configure and build, a virtual display, and --help for every script.
# shellcheck shell=bash

# With -h or --help first among the arguments after $1, prints the header comment of script $1 (what
# it does and how to call it) and exits 0, before anything is installed or built.
help_if_asked() {
  local script="$1"
  [[ "${2:-}" == "-h" || "${2:-}" == "--help" ]] || return 0
  awk 'NR == 1 && /^#!/ { next } /^# shellcheck/ { next } /^#/ { sub(/^# ?/, ""); print; next } { exit }' "$script"
  exit 0
}
[[ "${BASH_SOURCE[0]}" != "$0" ]] || help_if_asked "$0" --help

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# ccache keys on paths relative to the checkout, so another clone of the same tree (CI's, a worktree)
# reuses what this one compiled.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"

# Debian packages the build, the program and its end-to-end tests and benchmark need.
BASE_PACKAGES=(
  cmake ninja-build g++ pkg-config  # build tools
  qt6-base-dev qt6-qpa-plugins libgl-dev  # Qt 6 Widgets and its xcb/offscreen platforms
  libxcb1-dev  # EWMH window-manager calls on X11
  fonts-liberation2  # metric-compatible stand-ins for Arial
  fonts-wine  # Tahoma, the small dialog font the captions are laid out for
  xvfb xauth openbox  # a virtual display with a real window manager
  xdotool wmctrl x11-utils x11-apps imagemagick libxdamage1 python3  # driving, screenshots, benchmark
  xtrace  # the requests the idle clock sends to the X server (tests/e2e/test_idle_requests.py)
  valgrind  # the benchmarks' instruction counts (callgrind)
  python3-pyatspi at-spi2-core dbus  # the tree a screen reader reads, on an accessibility bus of its own
  ccache  # faster rebuilds
  libcanberra0 libcanberra-pulse sound-theme-freedesktop  # the alarm sound
  pulseaudio pulseaudio-utils  # the alarm sound's test: a sound server of its own, recorded (parec)
)
# The window managers of the desktop suite (tests/e2e/test_every_desktop.py) and of the screenshots in
# docs/: Xfce's, KDE Plasma's with Breeze, GNOME's on X11 and on Wayland through its Xwayland, each in a
# session bus of its own.
DESKTOP_PACKAGES=(xfwm4 xfconf kwin-x11 breeze mutter xwayland dbus)
# The screen reader blind users run, listened to by tests/e2e/test_orca.py: Orca speaking through
# speech-dispatcher with espeak-ng, into ALSA's null device.
SCREEN_READER_PACKAGES=(orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng)
# The validators of the desktop entry and metainfo (CTest finds them when it configures) and lintian.
CHECK_PACKAGES=(lintian desktop-file-utils appstream)

# Returns the packages of "$@" that are not installed.
missing_packages() {
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
      printf '%s\n' "$p"
    fi
  done
}

# Installs whatever of "$@" is missing: apt-get as root, sudo otherwise, or prints the line and stops.
install_packages() {
  if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "Not a Debian system: make sure these are installed: $*" >&2
    return 0
  fi
  local missing
  mapfile -t missing < <(missing_packages "$@")
  ((${#missing[@]} == 0)) && return 0
  local -a apt=(apt-get install -y --no-install-recommends "${missing[@]}")
  local -a as_root=()
  if ((EUID != 0)); then
    if command -v sudo >/dev/null 2>&1; then
      as_root=(sudo)
    else
      echo "Missing packages. Please run as root:" >&2
      echo "  apt-get install ${missing[*]}" >&2
      exit 1
    fi
  fi
  echo "Installing: ${missing[*]}"
  if ! "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive "${apt[@]}"; then
    # A fresh machine may not have package lists yet.
    "${as_root[@]}" apt-get update
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive "${apt[@]}"
  fi
}

BUILD_TARGETS=()

# Configures build dir $1 with build type $2 and any further cmake arguments, then builds targets.
# BUILD_TARGETS (optional array) limits what is built.
configure_and_build() {
  local dir="$1" type="$2"
  shift 2
  local -a launcher=()
  command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$ROOT" -B "$ROOT/$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${launcher[@]}" "$@" || return 1
  local -a targets=()
  local t
  for t in "${BUILD_TARGETS[@]}"; do targets+=(--target "$t"); done
  cmake --build "$ROOT/$dir" -j2 "${targets[@]}"
}

# Starts Xvfb + openbox on a free display; sets DISPLAY, XVFB_PID, OPENBOX_PID. Call stop_virtual_display to end.
start_virtual_display() {
  VDISPLAY_TMP="$(mktemp -d)"
  local fifo="$VDISPLAY_TMP/displayfd"
  mkfifo "$fifo"
  # In sessions of their own, so that Ctrl+C reaches the clock first and the display outlives its close.
  setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  XVFB_PID=$!
  local number=""
  read -r -t 20 number <"$fifo" || true
  if [[ -z "$number" ]]; then
    echo "Xvfb did not start." >&2
    return 1
  fi
  export DISPLAY=":$number"
  XDG_CONFIG_HOME="$VDISPLAY_TMP" setsid openbox --sm-disable >/dev/null 2>&1 &
  OPENBOX_PID=$!
  local i
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  echo "openbox did not start." >&2
  return 1
}

stop_virtual_display() {
  [[ -n "${OPENBOX_PID:-}" ]] && kill "$OPENBOX_PID" 2>/dev/null || true
  [[ -n "${XVFB_PID:-}" ]] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  [[ -n "${VDISPLAY_TMP:-}" ]] && rm -rf "$VDISPLAY_TMP"
  OPENBOX_PID="" XVFB_PID="" VDISPLAY_TMP=""
}
