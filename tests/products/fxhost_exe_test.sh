#!/usr/bin/env bash
# fxhost.exe under Wine against the Linux build's fxhost, end to end:
#
#   fxhost_exe_test.sh LINUX_FXHOST WINDOWS_BIN SESSION STATE WORK HOLD_FILE_EXE
#
# Inputs of every file type are made by the Linux build (its test charts,
# converted with the module's copying level 101; a GIF written here). Each
# case runs both tools in folders of their own on the same files with the
# same arguments: exit codes, messages (the Windows ones with the system's
# separator turned back and line ends made plain) and every file written
# must be the same. Prints each case that differs, and fails if any did.
set -uo pipefail
linux=$1 windows=$2 session=$3 state=$4 work=$5 hold=$6
rm -rf "$work"
mkdir -p "$work/in" "$work/linux" "$work/windows"
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# --- inputs -------------------------------------------------------------
(cd "$work/in" && "$linux" demo >/dev/null) || { echo "the Linux build's demo failed" >&2; exit 1; }
mv "$work/in/out/demo/"*-chart.* "$work/in/"
rm -rf "$work/in/out"
copy="0 101 101 101 101"
make_input() { "$linux" apply "$work/in/$1" -o "$work/in/$2" --params "$copy" -q "${@:3}" || fail "making $2"; }
for kind in grey rgb; do
  make_input $kind-chart.png $kind.tif
  make_input $kind-chart.png $kind.jpg
  make_input $kind-chart.png $kind.bmp
  make_input $kind-chart.png $kind.webp
done
make_input grey-chart.png grey.pgm
make_input rgb-chart.png rgb.ppm
make_input cmyk-chart.tif cmyk.jpg
# 16-bit samples, written here as PNM and made PNG and TIFF by the Linux build.
python3 - "$work/in" <<'PY'
import struct, sys
w, h = 64, 48
for name, magic, channels in (("grey16.pgm", b"P5", 1), ("rgb16.ppm", b"P6", 3)):
    samples = [((x * 1031 + y * 523 + c * 20011) * 7) % 65536 for y in range(h) for x in range(w) for c in range(channels)]
    open(sys.argv[1] + "/" + name, "wb").write(magic + b"\n%d %d\n65535\n" % (w, h) + struct.pack(">%dH" % len(samples), *samples))
PY
for kind in grey16.pgm rgb16.ppm; do
  make_input $kind ${kind%.*}.png
  make_input $kind ${kind%.*}.tif
done
# A small GIF with a transparent colour: LZW codes are kept at 9 bits by a
# clear code before the table would grow.
python3 - "$work/in/palette.gif" <<'EOF'
import struct, sys
w, h = 40, 30
palette = bytes(c for i in range(256) for c in (i, (i * 7) % 256, 255 - i))
pixels = [(x * 5 + y * 3) % 256 for y in range(h) for x in range(w)]
codes, bits, nbits = [256], 0, 0
for i, p in enumerate(pixels):
    codes.append(p)
    if i % 250 == 249: codes.append(256)
codes.append(257)
data = bytearray()
for c in codes:
    bits |= c << nbits; nbits += 9
    while nbits >= 8: data.append(bits & 255); bits >>= 8; nbits -= 8
if nbits: data.append(bits & 255)
blocks = b"".join(bytes([len(data[i:i + 255])]) + data[i:i + 255] for i in range(0, len(data), 255))
gif = (b"GIF89a" + struct.pack("<HHBBB", w, h, 0xF7, 0, 0) + palette +
       b"\x21\xf9\x04\x01\x00\x00\x07\x00" + b"\x2c" + struct.pack("<HHHHB", 0, 0, w, h, 0) +
       b"\x08" + blocks + b"\x00\x3b")
open(sys.argv[1], "wb").write(gif)
EOF
head -c 300 "$work/in/rgb-chart.png" >"$work/in/truncated.png"
echo "not an image" >"$work/in/text.png"
cp -r "$work/in/." "$work/linux/"
cp -r "$work/in/." "$work/windows/"
mkdir -p "$work/linux/sub" "$work/windows/sub"

# --- one case: both tools, the same arguments ------------------------------
# Files the case writes are compared by name; the Windows run's messages
# are compared with its separators and line ends made the Linux ones.
run_case() {
  local name=$1
  shift
  local before
  before=$(cd "$work/linux" && find . -type f | sort)
  (cd "$work/linux" && "$linux" "$@" >"$work/$name.linux.out" 2>"$work/$name.linux.err")
  local linux_code=$?
  (cd "$work/windows" && "$session" run "$state" "$windows/fxhost.exe" "$@" >"$work/$name.windows.out" \
    2>"$work/$name.windows.err")
  local windows_code=$?
  [ "$linux_code" = "$windows_code" ] || fail "$name: exit code $windows_code on Windows, $linux_code on Linux"
  for stream in out err; do
    tr '\\' '/' <"$work/$name.windows.$stream" | tr -d '\r' >"$work/$name.windows.$stream.plain"
    if ! cmp -s "$work/$name.linux.$stream" "$work/$name.windows.$stream.plain"; then
      fail "$name: standard $stream differs"
      diff "$work/$name.linux.$stream" "$work/$name.windows.$stream.plain" | head -n 10 >&2
    fi
  done
  local written
  written=$(comm -13 <(echo "$before") <(cd "$work/linux" && find . -type f | sort))
  for f in $written; do
    if [ ! -f "$work/windows/$f" ]; then
      fail "$name: $f not written on Windows"
    elif ! cmp -s "$work/linux/$f" "$work/windows/$f"; then
      fail "$name: $f differs"
    fi
  done
  # Nothing else, and no temporary file, is left on Windows.
  local extra
  extra=$(comm -13 <(cd "$work/linux" && find . -type f | sort) <(cd "$work/windows" && find . -type f | sort))
  [ -z "$extra" ] || fail "$name: Windows left $extra"
}

# --- apply: every file type, options, every output type --------------------
for input in grey-chart.png rgb-chart.png grey16.png rgb16.png grey16.tif rgb16.tif grey16.pgm rgb16.ppm grey.tif rgb.tif cmyk-chart.tif grey.jpg rgb.jpg \
  cmyk.jpg grey.bmp rgb.bmp grey.webp rgb.webp grey.pgm rgb.ppm palette.gif; do
  stem=${input%.*} type=${input##*.}
  [ "$type" = gif ] && type=png
  run_case "apply-$input" apply "$input" -o "out-$stem.$type" -q
  run_case "auto-$input" apply "$input" -o "sub/auto-$stem.$type" --auto --threads 3 -q
done
run_case levels-rgb apply rgb-chart.png -o levels.png --red 20 --green 60 --blue 90 -q
run_case levels-cmyk apply cmyk-chart.tif -o levels.tif --cyan 10 --magenta 40 --yellow 70 --black 95 -q
run_case region apply rgb.tif -o region.tif --region 50x40+10+20 --level 30 -q
run_case mask apply rgb-chart.png -o masked.png --mask grey-chart.png -q
run_case to-grey apply rgb.jpg -o to-grey.png --to-grey --auto -q
run_case depth8 apply rgb16.png -o depth8.png --depth 8 -q
run_case deflate-level apply grey-chart.png -o level9.png --compression-level 9 -q
run_case jpeg-to-png apply rgb.jpg -o bw.png --auto -q
run_case png-to-tiff apply rgb-chart.png -o bw.tif --threads 1 -q
run_case to-bmp apply rgb-chart.png -o bw.bmp -q
run_case to-webp apply rgb-chart.png -o bw.webp -q
run_case to-pnm apply grey-chart.png --format pnm -o bw.pnm -q
run_case to-jpeg apply cmyk-chart.tif -o bw.jpg --quality 90 -q
run_case overwrite apply rgb.tif -o rgb.webp -q
run_case batch apply grey-chart.png rgb-chart.png cmyk-chart.tif -d sub -j 2 -q
run_case stdout apply grey-chart.png -o - --format pnm -q
# --- bad input: the same one-line error and exit code, nothing written -------
run_case missing apply nothing.png -o out.png -q
run_case truncated apply truncated.png -o out.png -q
run_case not-an-image apply text.png -o out.png -q
run_case cmyk-as-png apply cmyk-chart.tif -o out.png -q
run_case gif-output apply palette.gif -o out.gif -q
run_case no-folder apply grey-chart.png -o nowhere/out.png -q
run_case same-file apply grey-chart.png -o grey-chart.png -q
run_case bad-batch apply grey-chart.png text.png rgb-chart.png -d sub -q
run_case bad-level apply grey-chart.png -o out.png --red 20 -q
# --- info on every file type ---------------------------------------------
for input in grey-chart.png rgb16.png rgb.tif cmyk-chart.tif cmyk.jpg rgb.bmp rgb.webp rgb.ppm palette.gif \
  truncated.png; do
  run_case "info-$input" info "$input"
done
# --- settings: the same panel, actions and parameter strings --------------
run_case settings-rgb settings --type rgb --drag 1=30 --click lock --key 2=right
run_case settings-cmyk settings --type cmyk --params "0 10 20 30 40" --key 4=pageup --key 1=home
run_case settings-grey settings --type grey --drag 1=75
run_case settings-help settings --type grey --click help
run_case settings-hidden settings --type grey --drag 2=30
run_case settings-disabled settings --type rgb --drag 2=30
# --- register: what DllRegisterServer wrote, the module's path aside -------
module_path() { sed -E 's#[^"\t]*(lib)?threshold\.(dll|so)#MODULE#g'; }
for what in list reg; do
  args=(register)
  [ $what = reg ] && args+=(--reg -)
  (cd "$work/linux" && "$linux" "${args[@]}" 2>&1 | module_path >"$work/register-$what.linux")
  (cd "$work/windows" && "$session" run "$state" "$windows/fxhost.exe" "${args[@]}" 2>&1 | tr -d '\r' | module_path \
    >"$work/register-$what.windows")
  tr -d '\r' <"$work/register-$what.linux" | cmp -s - "$work/register-$what.windows" ||
    fail "register $what: differs: $(diff <(tr -d '\r' <"$work/register-$what.linux") "$work/register-$what.windows" | head -n 6)"
done
grep -q 'MODULE' "$work/register-list.windows" || fail "register: wrote nothing"

# --- Windows only --------------------------------------------------------
# Paths the tool makes are written with the system's separator.
(cd "$work/windows" && "$session" run "$state" "$windows/fxhost.exe" demo >"$work/demo.windows.out" 2>&1)
grep -q 'out\\demo\\grey-chart.png' "$work/demo.windows.out" ||
  fail "demo: paths not with the system's separator: $(head -n 1 "$work/demo.windows.out")"
# An output held open by another program cannot be replaced: a write
# failure (exit 5) in one line, the file as it was, no temporary file left.
cp "$work/windows/grey.bmp" "$work/windows/locked.bmp"
(cd "$work/windows" && "$session" run "$state" "$hold" locked.bmp >/dev/null 2>&1) &
holder=$!
for _ in $(seq 200); do
  [ -f "$work/windows/locked.bmp.held" ] && break
  sleep 0.05
done
(cd "$work/windows" && "$session" run "$state" "$windows/fxhost.exe" apply grey-chart.png -o locked.bmp -q \
  >"$work/locked.out" 2>"$work/locked.err")
code=$?
touch "$work/windows/locked.bmp.release"
wait $holder
[ "$code" = 5 ] || fail "locked output: exit code $code, not 5"
{ [ "$(tr -d '\r' <"$work/locked.err" | wc -l)" = 1 ] && grep -q "^fxhost: cannot write 'locked.bmp': " "$work/locked.err"; } ||
  fail "locked output: message $(cat "$work/locked.err")"
cmp -s "$work/windows/grey.bmp" "$work/windows/locked.bmp" || fail "locked output: the file was changed"
left=$(cd "$work/windows" && ls -A | grep -E '\.tmp$')
[ -z "$left" ] || fail "locked output: left $left"

# The panel as the system draws it reads, by OCR, the captions the Linux
# picture reads (which tests/host/tool/settings_test.cpp holds to the panel's
# texts).
for case in grey:1 rgb:3 cmyk:4; do
  type=${case%:*} rows=${case#*:}
  (cd "$work/windows" && "$session" run "$state" "$windows/fxhost.exe" settings --type "$type" \
    --params "0 10 20 30 40" --png "panel-$type.png" >/dev/null 2>&1) || fail "settings --png: $type failed on Windows"
  (cd "$work/linux" && "$linux" settings --type "$type" --params "0 10 20 30 40" --png "panel-$type.png" >/dev/null) ||
    fail "settings --png: $type failed on Linux"
  for side in linux windows; do
    "$linux" apply "$work/$side/panel-$type.png" -o "$work/panel-$type.$side.ppm" --params "$copy" -q
    python3 "$(dirname "$0")/read_panel.py" "$work/panel-$type.$side.ppm" "$rows" "$work/crop.pgm" >"$work/panel-$type.$side.txt"
  done
  grep -q '^Threshold|' "$work/panel-$type.windows.txt" || fail "settings --png: $type reads $(cat "$work/panel-$type.windows.txt")"
  # The captions: the title, the row label and (where it is enabled: a grey
  # image's is drawn embossed on Windows, flat by the layer) the lock box,
  # without the stray marks OCR reads beside them. The value texts are left
  # out: Wine draws them in its own choice of Arial-compatible face
  # (fontconfig's, Liberation Sans 2), the layer in Liberation Sans 1, and
  # OCR reads the small per-cent signs of the one face and not the other;
  # the values themselves are held to Linux by the printed strings above.
  for side in linux windows; do
    fields="1,2,$((rows + 3))"
    [ "$type" = grey ] && fields=1,2
    cut -d'|' -f"$fields" "$work/panel-$type.$side.txt" | tr -d '.,' >"$work/panel-$type.$side.cut"
    mv "$work/panel-$type.$side.cut" "$work/panel-$type.$side.txt"
  done
  cmp -s "$work/panel-$type.linux.txt" "$work/panel-$type.windows.txt" ||
    fail "settings --png: $type reads $(cat "$work/panel-$type.windows.txt"), on Linux $(cat "$work/panel-$type.linux.txt")"
done

# The preview with the system's windows, driven by the mouse and keys on
# the session's display: Enter writes what apply writes for the parameters
# it prints; Esc exits 4 and writes nothing.
preview_window() {
  DISPLAY=$(cat "$state/display") timeout 20 xdotool search --sync --name "fxhost preview" 2>/dev/null | head -n 1
}
preview_run() {  # OUTPUT KEYS...: runs the preview of rgb-chart.png; its exit code
  local output=$1
  shift
  (cd "$work/windows" && exec "$session" run "$state" "$windows/fxhost.exe" preview rgb-chart.png -o "$output" \
    >"$work/preview.out" 2>"$work/preview.err") &
  local pid=$! id
  id=$(preview_window)
  if [ -n "$id" ]; then
    # A click on the first slider's channel, right of its thumb, then the keys.
    DISPLAY=$(cat "$state/display") xdotool mousemove --window "$id" 100 96 click 1 sleep 0.5 key --window "$id" "$@" \
      2>/dev/null
  fi
  local code=0
  wait $pid || code=$?
  return $code
}
if command -v xdotool >/dev/null; then
  preview_run preview.png Return
  code=$?
  params=$(tr -d '\r' <"$work/preview.out" | head -n 1)
  if [ "$code" != 0 ] || [ -z "$params" ]; then
    fail "preview Enter: exit code $code, printed '$params': $(cat "$work/preview.err")"
  else
    "$linux" apply "$work/in/rgb-chart.png" -o "$work/preview-linux.png" --params "$params" -q
    cmp -s "$work/preview-linux.png" "$work/windows/preview.png" ||
      fail "preview Enter: the output is not what apply writes for \"$params\""
  fi
  preview_run cancelled.png Escape
  code=$?
  [ "$code" = 4 ] || fail "preview Esc: exit code $code, not 4"
  [ ! -e "$work/windows/cancelled.png" ] || fail "preview Esc: an output was written"
else
  fail "preview: xdotool is missing (scripts/setup.sh installs it)"
fi

if ((failures)); then
  echo "fxhost.exe: $failures differences from the Linux build" >&2
  exit 1
fi
echo "fxhost.exe: every case as on Linux"
