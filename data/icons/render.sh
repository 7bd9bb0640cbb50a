#!/usr/bin/env bash
# Renders the icon's PNG sizes for the hicolor theme and the Windows .ico from the SVG. The results are
# committed, so a build needs neither tool; run this after changing the SVG.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/setup.sh"
install_packages librsvg2-bin imagemagick
cd "$ROOT/data/icons"

ID=com.quillowmarshen.QmBbd
SIZES=(16 22 24 32 48 64 128 256)
for size in "${SIZES[@]}"; do
  # Below 32 pixels the bells and ticks blur into the dial: those sizes come from a plainer drawing.
  source="$ID.svg"
  ((size < 32)) && source="$ID-small.svg"
  mkdir -p "hicolor/${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" "$source" -o "hicolor/${size}x${size}/apps/$ID.png"
done
# Windows picks the nearest of these for the taskbar, Explorer and the title bar.
convert hicolor/{16x16,24x24,32x32,48x48,64x64,256x256}/apps/"$ID".png qm-bbd.ico
