#!/usr/bin/env bash
# The preview window's figures: input event to new frame for a 2-megapixel
# view, on one core, and the memory of previewing a 10000 x 10000 RGB TIFF
# (made in a temporary folder, removed at the end). Runs under SDL's
# offscreen driver, so no display is needed.
#
#   bench/preview_bench.sh [SIZE]     SIZE: the TIFF's side, default 10000
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/default}
size=${1:-10000}
cmake --preset default -B "$build" >/dev/null
cmake --build "$build" --target preview_bench make_test_image fxhost threshold >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== event to frame (one core)"
taskset -c 0 "$build/bin/preview_bench" frame

echo "== memory, ${size} x ${size} RGB TIFF"
"$build/bin/make_test_image" "$size" "$size" "$work/big.ppm"
"$build/bin/fxhost" apply "$work/big.ppm" -o "$work/big.tif" --params "1 101 101 101 101" -q
rm "$work/big.ppm"
"$build/bin/preview_bench" memory "$work/big.tif"
