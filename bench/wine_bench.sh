#!/usr/bin/env bash
# Times fxhost.exe apply under Wine against the Linux build's fxhost apply on
# the same large images, and checks that both write the same bytes:
#   bench/wine_bench.sh [SIZE]
# SIZE is the side of the square RGB test image in pixels (default 10000:
# 100 megapixels). The image is made by make_test_image and written as TIFF
# (LZW, as the tool writes TIFF from a PPM) and PNG by the Linux build, in a
# temporary folder removed at the end. Each command runs RUNS times (default
# 3) after one warm-up; the figures are the medians of wall time. Wine's
# start-up (the median of fxhost.exe --version in the same session) is given
# apart and taken off the Windows figures.
#
# Uses the default and mingw presets' build folders, building what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
size=${1:-10000}
runs=${RUNS:-3}
root=$PWD

scripts/setup.sh
for preset in default mingw; do scripts/build.sh "$preset" fxhost threshold >/dev/null; done
scripts/build.sh default make_test_image >/dev/null
linux=$root/build/default/bin/fxhost
windows=$root/build/mingw/bin/fxhost.exe

work=$(mktemp -d "${TMPDIR:-/tmp}/wine_bench.XXXXXX")
state=$work/wine
session=$root/tests/products/wine_session.sh
trap '"$session" stop "$state" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
"$session" start "$state"

build/default/bin/make_test_image "$size" "$size" "$work/in.ppm"
"$linux" apply "$work/in.ppm" -o "$work/in.tif" --params "0 101 101 101 101" -q
"$linux" apply "$work/in.ppm" -o "$work/in.png" --params "0 101 101 101 101" -q
rm "$work/in.ppm"

# The median wall time in seconds of RUNS runs of a command, after a warm-up.
median() {
  "$@" >/dev/null 2>&1
  local times=()
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')")
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p"
}

cd "$work"
startup=$(median "$session" run "$state" "$windows" --version)
printf 'wine start-up (fxhost.exe --version): %.2f s\n' "$startup"
printf '%-6s %10s %12s %18s %8s  %s\n' type linux windows "windows - start-up" ratio output
for type in tif png; do
  l=$(median "$linux" apply "in.$type" -o "linux.$type" -q)
  w=$(median "$session" run "$state" "$windows" apply "in.$type" -o "windows.$type" -q)
  net=$(awk -v a="$w" -v b="$startup" 'BEGIN { printf "%.3f", a - b }')
  same=$(cmp -s "linux.$type" "windows.$type" && echo identical || echo DIFFERENT)
  printf '%-6s %9.2fs %11.2fs %17.2fs %7.2fx  %s\n' "$type" "$l" "$w" "$net" "$(awk -v a="$net" -v b="$l" 'BEGIN { print a / b }')" "$same"
done
echo "$(nproc) processors, ${size}x${size} RGB, median of $runs runs"
