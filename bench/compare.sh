#!/usr/bin/env bash
# fxhost apply beside vips and cp, in one run, on one large RGB image in
# every format (and a batch of small PNG files):
#   bench/compare.sh [MEGAPIXELS]
#
# MEGAPIXELS (default 100) sets the size of the square test image: a
# gradient with noise (bench/make_test_image.cpp), saved once as PPM, PGM,
# TIFF uncompressed, LZW and Deflate, PNG and JPEG by vips. Each command runs
# once to warm up, then RUNS times (default 5); the table gives the median
# wall time, the median of (user + system) / wall ("cores"), the median peak
# resident memory and the output's size, and for fxhost its ratio to vips
# and to cp. The threshold is the same on both sides: levels 50, 75 and 25
# (cut-offs 130, 66 and 194) on red, green and blue, 50 on grey.
#
# The page cases take a grey document page of 5100 x 6600 (letter size at
# 600 dpi, 33.7 Mpx; PAGE="W H" sets another), clean or speckled
# (make_test_image's "page" and "speckled"), as PGM, to PNG and TIFF:
# fxhost writes its two-level forms (1-bit PNG, Group 4 TIFF; the
# -deflate case 1-bit Deflate), vips the same pixels at 8 bits (PNG, and
# TIFF with LZW).
#
#   BEFORE=path/to/fxhost   also times another build of fxhost (a "before")
#   CORES=0,1               runs every command under taskset -c CORES
#   CASES="tiff png"        limits the run to some cases (tiff, tiff-lzw,
#                           tiff-deflate, png, jpeg, ppm, pgm, batch,
#                           page-png, page-tiff, page-tiff-deflate,
#                           speckled-png, speckled-tiff, speckled-tiff-deflate)
#   KEEP=DIR                keeps the test images in DIR between runs
#   BUILD_DIR               the build folder (default build/default)
#   NO_INSTALL=1            never installs libvips-tools
set -euo pipefail
cd "$(dirname "$0")/.."
mpx=${1:-100}
runs=${RUNS:-5}
build=${BUILD_DIR:-build/default}
cases=${CASES:-"tiff tiff-lzw tiff-deflate png jpeg ppm pgm batch page-png page-tiff page-tiff-deflate speckled-png speckled-tiff speckled-tiff-deflate"}
read -r page_width page_height <<< "${PAGE:-5100 6600}"

scripts/setup.sh
cmake --preset default -B "$build" >/dev/null
cmake --build "$build" --target fxhost threshold make_test_image >/dev/null
fxhost=$(realpath "$build/bin/fxhost")
[ -x /usr/bin/time ] || { echo "compare: /usr/bin/time is needed (Debian package 'time')" >&2; exit 1; }
if ! command -v vips >/dev/null && [ "${NO_INSTALL:-0}" != 1 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq libvips-tools >/dev/null 2>&1 || true
fi
command -v vips >/dev/null || { echo "compare: vips is needed (Debian package 'libvips-tools')" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/compare.XXXXXX")
trap 'rm -rf "$work"' EXIT
images=${KEEP:-$work/images}
mkdir -p "$images"
side=$(awk -v m="$mpx" 'BEGIN { printf "%d", sqrt(m * 1e6) + 0.5 }')
if [ ! -s "$images/done-$side" ]; then
  "$build/bin/make_test_image" "$side" "$side" "$images/in.ppm"
  "$build/bin/make_test_image" "$side" "$side" "$images/in.pgm" grey
  vips copy "$images/in.ppm" "$images/in.tif"
  vips copy "$images/in.ppm" "$images/in-lzw.tif[compression=lzw]"
  vips copy "$images/in.ppm" "$images/in-deflate.tif[compression=deflate]"
  vips copy "$images/in.ppm" "$images/in.png"
  vips copy "$images/in.ppm" "$images/in.jpg[Q=95]"
  mkdir -p "$images/batch"
  "$build/bin/make_test_image" 1000 1000 "$work/small.ppm"
  vips copy "$work/small.ppm" "$images/batch/small-000.png"
  for i in $(seq 1 199); do cp "$images/batch/small-000.png" "$images/batch/small-$(printf %03d "$i").png"; done
  echo "$side" > "$images/done-$side"
fi
if [ ! -s "$images/done-page-$page_width-$page_height" ]; then
  "$build/bin/make_test_image" "$page_width" "$page_height" "$images/page.pgm" page
  "$build/bin/make_test_image" "$page_width" "$page_height" "$images/speckled.pgm" speckled
  echo done > "$images/done-page-$page_width-$page_height"
fi

pin=()
[ -n "${CORES:-}" ] && pin=(taskset -c "$CORES")

# Runs "$@" once to warm up, then $runs times. Sets wall (s), cores, peak
# (MB) to the medians of the timed runs, or wall=failed.
measure() {
  local walls=() loads=() peaks=() i
  rm -rf "$work/out" && mkdir -p "$work/out"
  if ! "${pin[@]}" "$@" >/dev/null 2>"$work/error.txt"; then
    wall=failed; cores=-; peak=-
    echo "  failed: $* : $(head -n 1 "$work/error.txt")" >&2
    return 0
  fi
  for ((i = 0; i < runs; ++i)); do
    rm -rf "$work/out" && mkdir -p "$work/out"
    "${pin[@]}" /usr/bin/time -f '%e %U %S %M' -o "$work/time.txt" "$@" >/dev/null 2>&1
    read -r e u s m < <(tail -n 1 "$work/time.txt")
    walls+=("$e")
    loads+=("$(awk -v e="$e" -v u="$u" -v s="$s" 'BEGIN { printf "%.1f", (e > 0 ? (u + s) / e : 0) }')")
    peaks+=("$(awk -v m="$m" 'BEGIN { printf "%.1f", m / 1024 }')")
  done
  median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
  wall=$(median "${walls[@]}")
  cores=$(median "${loads[@]}")
  peak=$(median "${peaks[@]}")
}

bytes() { du -b "$@" 2>/dev/null | awk '{ s += $1 } END { if (s < 1e6) printf "%.1f kB", s / 1e3; else printf "%.1f MB", s / 1e6 }'; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "failed" || b == "failed" || b == 0) print "-"; else printf "%.2f", a / b }'; }

echo "machine: $(nproc) processors, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), load $(cut -d' ' -f1-3 /proc/loadavg)${CORES:+, pinned to cores $CORES}"
echo "image: ${side} x ${side} RGB ($(awk -v s="$side" 'BEGIN { printf "%.1f", s * s / 1e6 }') Mpx); pages ${page_width} x ${page_height} grey; medians of $runs runs"
printf '%-21s %-8s %8s %6s %9s %10s %8s %8s\n' case program wall cores peak output "/ vips" "/ cp"

params_rgb="0 50 75 25 0"
vips_rgb="130 66 194"
for c in $cases; do
  extra=()
  case $c in
    tiff) in=in.tif; out=out.tif; vout=out.tif; p=$params_rgb; v=$vips_rgb ;;
    tiff-lzw) in=in-lzw.tif; out=out.tif; vout="out.tif[compression=lzw]"; p=$params_rgb; v=$vips_rgb ;;
    tiff-deflate) in=in-deflate.tif; out=out.tif; vout="out.tif[compression=deflate]"; p=$params_rgb; v=$vips_rgb ;;
    png) in=in.png; out=out.png; vout=out.png; p=$params_rgb; v=$vips_rgb ;;
    jpeg) in=in.jpg; out=out.jpg; vout="out.jpg[Q=95,subsample-mode=off]"; p=$params_rgb; v=$vips_rgb ;;
    ppm) in=in.ppm; out=out.ppm; vout=out.ppm; p=$params_rgb; v=$vips_rgb ;;
    pgm) in=in.pgm; out=out.pgm; vout=out.pgm; p="1 50 50 50 50"; v=130 ;;
    page-png | speckled-png) in=${c%-png}.pgm; out=out.png; vout=out.png; p="1 50 50 50 50"; v=130 ;;
    page-tiff | speckled-tiff) in=${c%-tiff}.pgm; out=out.tif; vout="out.tif[compression=lzw]"; p="1 50 50 50 50"; v=130 ;;
    page-tiff-deflate | speckled-tiff-deflate)
      in=${c%-tiff-deflate}.pgm; out=out.tif; vout="out.tif[compression=lzw]"; p="1 50 50 50 50"; v=130
      extra=(--compression deflate) ;;
    batch) ;;
    *) echo "compare: unknown case $c" >&2; continue ;;
  esac
  if [ "$c" = batch ]; then
    files=("$images"/batch/*.png)
    measure sh -c "ls '$images/batch' | xargs -P $(nproc) -I{} vips relational_const '$images/batch/{}' '$work/out/{}' moreeq '$vips_rgb'"
    vwall=$wall; printf '%-21s %-8s %8s %6s %9s %10s\n' batch vips "$wall" "$cores" "$peak" "$(bytes "$work"/out/*)"
    if [ -n "${BEFORE:-}" ]; then
      measure "$BEFORE" apply -q -j "$(nproc)" --params "$params_rgb" -d "$work/out" "${files[@]}"
      printf '%-21s %-8s %8s %6s %9s %10s %8s\n' batch before "$wall" "$cores" "$peak" "$(bytes "$work"/out/*)" "$(ratio "$wall" "$vwall")"
    fi
    measure "$fxhost" apply -q -j "$(nproc)" --params "$params_rgb" -d "$work/out" "${files[@]}"
    printf '%-21s %-8s %8s %6s %9s %10s %8s\n' batch fxhost "$wall" "$cores" "$peak" "$(bytes "$work"/out/*)" "$(ratio "$wall" "$vwall")"
    continue
  fi
  measure cp "$images/$in" "$work/out/$out"
  cwall=$wall; printf '%-21s %-8s %8s %6s %9s %10s\n' "$c" cp "$wall" "$cores" "$peak" "$(bytes "$work/out/$out")"
  measure vips relational_const "$images/$in" "$work/out/$vout" moreeq "$v"
  vwall=$wall; printf '%-21s %-8s %8s %6s %9s %10s\n' "$c" vips "$wall" "$cores" "$peak" "$(bytes "$work/out/$out")"
  if [ -n "${BEFORE:-}" ]; then
    measure "$BEFORE" apply -q --params "$p" "${extra[@]}" "$images/$in" -o "$work/out/$out"
    printf '%-21s %-8s %8s %6s %9s %10s %8s %8s\n' "$c" before "$wall" "$cores" "$peak" "$(bytes "$work/out/$out")" \
      "$(ratio "$wall" "$vwall")" "$(ratio "$wall" "$cwall")"
  fi
  measure "$fxhost" apply -q --params "$p" "${extra[@]}" "$images/$in" -o "$work/out/$out"
  printf '%-21s %-8s %8s %6s %9s %10s %8s %8s\n' "$c" fxhost "$wall" "$cores" "$peak" "$(bytes "$work/out/$out")" \
    "$(ratio "$wall" "$vwall")" "$(ratio "$wall" "$cwall")"
done
