#!/usr/bin/env bash
# Peak memory of fxhost apply reading baseline and progressive JPEG files:
#   bench/jpeg_memory_bench.sh [SIDE...]
# For each SIDE (default 4000 8000 16000) it makes a square RGB test image
# (bench/make_test_image.cpp), encodes it baseline and progressive at 4:2:0
# and 4:4:4 (bench/make_jpeg.cpp), thresholds each into an uncompressed TIFF
# and prints the peak resident memory (/usr/bin/time -v) beside the size of
# the decoder's coefficient buffer that a progressive file needs: every
# 8 x 8 block of every component, 128 bytes a block. What the peak holds
# beyond that buffer is the host's own: its band window and the TIFF writer.
#
# BUILD_DIR picks the build folder (default: build/default).
set -euo pipefail
cd "$(dirname "$0")/.."
sides=("$@")
((${#sides[@]})) || sides=(4000 8000 16000)
build=${BUILD_DIR:-build/default}

scripts/setup.sh
cmake --preset default -B "$build" >/dev/null
cmake --build "$build" --target fxhost threshold make_test_image make_jpeg >/dev/null
[ -x /usr/bin/time ] || { echo "jpeg_memory_bench: /usr/bin/time is needed (Debian package 'time')" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/jpeg_memory_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

peak_mb() {  # the peak resident memory of a command, in MB
  /usr/bin/time -v "$@" 2>"$work/time" >/dev/null || { cat "$work/time" >&2; exit 1; }
  awk '/Maximum resident set size/ { printf "%.0f", $NF / 1024 }' "$work/time"
}

# The coefficient buffer of a side x side image: luma blocks at full
# resolution, each chroma component's at half or full, MCU-rounded.
coefficients_mb() {
  python3 -c '
import math, sys
side, sampling = int(sys.argv[1]), sys.argv[2]
if sampling == "420":
    mcus = math.ceil(side / 16) ** 2
    blocks = mcus * (4 + 1 + 1)
else:
    blocks = math.ceil(side / 8) ** 2 * 3
print(round(blocks * 128 / 2**20))' "$1" "$2"
}

echo "| Side | sampling | baseline peak MB | progressive peak MB | coefficient buffer MB | progressive beyond the buffer MB |"
echo "|---:|---|---:|---:|---:|---:|"
for side in "${sides[@]}"; do
  "$build/bin/make_test_image" "$side" "$side" "$work/in.ppm"
  for sampling in 420 444; do
    extra=(); [ "$sampling" = 444 ] && extra=(444)
    "$build/bin/make_jpeg" "$work/in.ppm" "$work/base.jpg" baseline "${extra[@]}"
    "$build/bin/make_jpeg" "$work/in.ppm" "$work/prog.jpg" progressive "${extra[@]}"
    base=$(peak_mb "$build/bin/fxhost" apply -q "$work/base.jpg" -o "$work/out.tif")
    prog=$(peak_mb "$build/bin/fxhost" apply -q "$work/prog.jpg" -o "$work/out.tif")
    coef=$(coefficients_mb "$side" "$sampling")
    echo "| $side | ${sampling:0:1}:${sampling:1:1}:${sampling:2:1} | $base | $prog | $coef | $((prog - coef)) |"
    rm -f "$work/base.jpg" "$work/prog.jpg" "$work/out.tif"
  done
  rm -f "$work/in.ppm"
done
