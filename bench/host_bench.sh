#!/usr/bin/env bash
# Times fxhost apply end to end on large images, beside cp of the same file:
#   bench/host_bench.sh [SIZE]
# SIZE is the side of the square RGB test image in pixels (default 10000, so
# the uncompressed TIFF is 300 MB). The images are made once in a temporary
# folder, which is removed at the end. Each command runs RUNS times (default
# 3) after one warm-up run; wall time and peak resident memory are the
# medians, as /usr/bin/time -v reports them.
#
# Also timed, when it is installed or can be installed (set NO_INSTALL=1 to
# forbid that): a general image library's per-channel relational threshold
# on the same file, `vips relational_const`, for comparison.
#
# BUILD_DIR picks the build folder (default: build/default).
set -euo pipefail
cd "$(dirname "$0")/.."
size=${1:-10000}
runs=${RUNS:-3}
build=${BUILD_DIR:-build/default}

scripts/setup.sh
cmake --preset default -B "$build" >/dev/null
cmake --build "$build" --target fxhost threshold >/dev/null
fxhost=$build/bin/fxhost
[ -x /usr/bin/time ] || { echo "host_bench: /usr/bin/time is needed (Debian package 'time')" >&2; exit 1; }

if ! command -v vips >/dev/null && [ "${NO_INSTALL:-0}" != 1 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq libvips-tools >/dev/null 2>&1 ||
    echo "host_bench: libvips-tools not installable; its comparison is skipped" >&2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/host_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# An RGB test image: a pattern with noise in the low four bits of every
# sample, so that PNG cannot shrink it as it would a flat chart. Uncompressed
# TIFF in strips of 16 rows, and PNG at zlib's default level.
python3 - "$work" "$size" <<'PY'
import random, struct, sys, zlib
folder, side = sys.argv[1], int(sys.argv[2])
w = h = side
row_bytes = 3 * w
period = 3 * 1024
base = bytes(((i * i >> 7) ^ (i * 13) ^ (i // 97)) & 255 for i in range(row_bytes + period))
mask = int.from_bytes(b"\x0f" * row_bytes, "little")
def row(y):  # the same rows for both files: the noise is seeded by the row
    start = (y * 21) % period
    smooth = int.from_bytes(base[start:start + row_bytes], "little")
    noise = int.from_bytes(random.Random(y).randbytes(row_bytes), "little")
    return (smooth ^ (noise & mask)).to_bytes(row_bytes, "little")

rows_per_strip = 16
strips = (h + rows_per_strip - 1) // rows_per_strip
with open(f"{folder}/in.tif", "wb") as f:
    f.write(b"II*\0" + struct.pack("<I", 0))
    offsets, counts = [], []
    for s in range(strips):
        offsets.append(f.tell())
        rows = range(s * rows_per_strip, min(h, (s + 1) * rows_per_strip))
        f.write(b"".join(row(y) for y in rows))
        counts.append(len(rows) * row_bytes)
    def put(values, fmt):
        at = f.tell()
        f.write(struct.pack("<%d%s" % (len(values), fmt), *values))
        return at
    bits_at = put([8, 8, 8], "H")
    offsets_at = put(offsets, "I")
    counts_at = put(counts, "I")
    if f.tell() % 2: f.write(b"\0")
    ifd_at = f.tell()
    tags = [(256, 4, 1, w), (257, 4, 1, h), (258, 3, 3, bits_at), (259, 3, 1, 1), (262, 3, 1, 2),
            (273, 4, strips, offsets_at), (277, 3, 1, 3), (278, 4, 1, rows_per_strip),
            (279, 4, strips, counts_at), (284, 3, 1, 1)]
    f.write(struct.pack("<H", len(tags)))
    for tag, kind, count, value in tags:
        packed = struct.pack("<HI", value, 0)[:4] if kind == 3 and count == 1 else struct.pack("<I", value)
        f.write(struct.pack("<HHI", tag, kind, count) + packed)
    f.write(struct.pack("<I", 0))
    f.seek(4)
    f.write(struct.pack("<I", ifd_at))

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
with open(f"{folder}/in.png", "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)))
    z = zlib.compressobj(6)
    for y in range(h):
        data = z.compress(b"\0" + row(y))
        if data: f.write(chunk(b"IDAT", data))
    f.write(chunk(b"IDAT", z.flush()) + chunk(b"IEND", b""))
PY

# Runs "$@" once to warm up, then $runs times; prints the median wall time
# (seconds) and peak resident memory (MB) of the timed runs.
measure() {
  local times=() peaks=() i
  if ! "$@" >/dev/null 2>"$work/error.txt"; then
    printf 'failed: %s\n' "$(head -n 1 "$work/error.txt")"
    return 0
  fi
  for ((i = 0; i < runs; ++i)); do
    /usr/bin/time -v -o "$work/time.txt" "$@" >/dev/null 2>&1
    times+=("$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (k = 1; k <= n; ++k) s = s * 60 + p[k]; print s }' "$work/time.txt")")
    peaks+=("$(awk -F': ' '/Maximum resident set size/ { printf "%.1f", $2 / 1024 }' "$work/time.txt")")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{ v[NR] = $1 } END { printf "%8.2f s", v[int((NR + 1) / 2)] }'
  printf '%s\n' "${peaks[@]}" | sort -g | awk '{ v[NR] = $1 } END { printf "%10.1f MB", v[int((NR + 1) / 2)] }'
}

row() {  # label, then the command
  local label=$1; shift
  printf '%-34s' "$label"
  measure "$@"
  printf '\n'
  rm -f "$work"/out.*
}

echo "machine: $(nproc) processors, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
echo "image: ${size} x ${size} RGB; TIFF $(du -m "$work/in.tif" | cut -f1) MB uncompressed, PNG $(du -m "$work/in.png" | cut -f1) MB"
printf '%-34s%10s%13s\n' "command" "wall" "peak RSS"
row "cp (TIFF)" cp "$work/in.tif" "$work/out.tif"
row "fxhost apply (TIFF)" "$fxhost" apply -q --params "0 50 25 75 0" "$work/in.tif" -o "$work/out.tif"
if command -v vips >/dev/null; then
  # Red, green and blue cut-offs of levels 50, 25 and 75: 130, 194 and 66.
  row "vips relational_const (TIFF)" vips relational_const "$work/in.tif" "$work/out.tif" moreeq "130 194 66"
fi
row "cp (PNG)" cp "$work/in.png" "$work/out.png"
row "fxhost apply (PNG)" "$fxhost" apply -q --params "0 50 25 75 0" "$work/in.png" -o "$work/out.png"
if command -v vips >/dev/null; then
  row "vips relational_const (PNG)" vips relational_const "$work/in.png" "$work/out.png" moreeq "130 194 66"
fi
