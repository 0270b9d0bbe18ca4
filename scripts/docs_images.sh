#!/usr/bin/env bash
# Draws the README's pictures into docs/images/ with the built tool:
# the settings panel (fxhost settings --png) and a screenshot of
# fxhost preview over a drawn landscape, on an Xvfb display of its own.
#
#   scripts/docs_images.sh [BUILD_DIR]    (default build/default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
fxhost=$build/bin/fxhost
out=docs/images
[ -x "$fxhost" ] || scripts/build.sh default fxhost threshold
mkdir -p "$out"
work=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$fxhost" settings --type rgb --params "0 10 20 30 40" --png "$out/panel-rgb.png" >/dev/null

# A landscape of 1200 x 800: sky, sun, hills, a lake, in smooth colours so
# that each channel's cut-off shows.
python3 - "$work/landscape.ppm" <<'EOF'
import math, sys
w, h = 1200, 800
rows = bytearray()
for y in range(h):
    for x in range(w):
        t = y / h
        r, g, b = 90 + 100 * t, 150 + 70 * t, 235 - 30 * t  # sky
        d = math.hypot(x - 880, y - 190)
        if d < 70:
            r, g, b = 255, 225, 120  # sun
        elif d < 140:
            k = (140 - d) / 70
            r, g, b = r + (255 - r) * k * 0.5, g + (230 - g) * k * 0.5, b * (1 - 0.3 * k)
        far = 430 + 60 * math.sin(x / 170) + 25 * math.sin(x / 47)
        near = 560 + 50 * math.sin(x / 230 + 1.3) + 15 * math.sin(x / 31)
        if y > far:
            r, g, b = 95 + 40 * math.sin(x / 90), 120 + (y - far) / 3, 150 - (y - far) / 4  # far hills
        if y > near:
            s = (y - near) / (h - near)
            r, g, b = 60 + 80 * s, 140 - 40 * s + 20 * math.sin(x / 13), 50 + 20 * s  # meadow
        if y > 660 and abs(x - 380) < 300 - (y - 660) * 1.2:
            r, g, b = 70 + (y - 660) / 2, 120 + 40 * math.sin(x / 25 + y / 7), 190  # lake
        rows += bytes(max(0, min(255, int(v))) for v in (r, g, b))
with open(sys.argv[1], "wb") as f:
    f.write(b"P6\n%d %d\n255\n" % (w, h) + rows)
EOF

# The preview on a display whose frame buffer Xvfb keeps in a file (XWD).
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp -fbdir "$work" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -e "$work/Xvfb_screen0" ] && break; sleep 0.1; done
DISPLAY=$display "$fxhost" preview "$work/landscape.ppm" --params "0 55 50 60 50" --size 1280x800 \
  -o "$work/result.ppm" >/dev/null &
preview=$!
sleep 3
python3 - "$work/Xvfb_screen0" "$out/preview.png" <<'EOF'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
header_size, _, _, depth, width, height = struct.unpack(">6I", data[:24])
bits_per_pixel, = struct.unpack(">I", data[44:48])
line = struct.unpack(">I", data[48:52])[0]
colours = struct.unpack(">I", data[76:80])[0]
start = header_size + colours * 12
assert bits_per_pixel == 32, bits_per_pixel
raw = bytearray()
for y in range(height):
    row = data[start + y * line:start + y * line + width * 4]
    raw.append(0)
    for x in range(width):
        b, g, r = row[4 * x], row[4 * x + 1], row[4 * x + 2]
        raw += bytes((r, g, b))
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
open(sys.argv[2], "wb").write(png)
EOF
DISPLAY=$display xdotool key Escape 2>/dev/null || true
wait "$preview" 2>/dev/null || true
echo "docs_images: wrote $out/panel-rgb.png and $out/preview.png"
