#!/usr/bin/env bash
# Renders the application icon's PNG sizes from its SVG (needs rsvg-convert, Debian
# librsvg2-bin). The PNGs are committed, so building needs no renderer; run this
# again after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")/../resources/icons"
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" com.norvale.Tillory.svg -o "${size}.png"
done
