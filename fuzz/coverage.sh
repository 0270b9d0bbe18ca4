#!/usr/bin/env bash
# Line and branch coverage of what each fuzz target exists to test, from its
# corpus: builds the targets with clang's source-based coverage into
# build/fuzz-coverage (the fuzz preset's sanitizers, plus
# -fprofile-instr-generate -fcoverage-mapping), replays each target's corpus
# once (-runs=0) and prints llvm-cov's report of the target's own files.
#
#   fuzz/coverage.sh all                  every target, from fuzz/corpus/<target>/
#   fuzz/coverage.sh fuzz_image_gif       one target
#   fuzz/coverage.sh fuzz_image_gif DIR.. its corpus and further folders (a campaign's finds)
#   FUZZ_COVERAGE_LINES=1                 also list each file's lines never run
#
# The profiles and reports stay in build/fuzz-coverage/report/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

# llvm-profdata and llvm-cov of the clang that builds the targets.
if ! command -v llvm-profdata-14 >/dev/null || ! command -v llvm-cov-14 >/dev/null; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  echo "coverage: installing llvm-14" >&2
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq llvm-14 >/dev/null
fi

# The files each target exists to test. FILE~PATTERN counts the functions
# of FILE whose mangled names do not match PATTERN: a codec's writer, which
# its reader's target never runs.
declare -A files=(
  [fuzz_image_png]="host/images/png_reader.cpp host/images/png_record.cpp"
  [fuzz_image_tiff]="host/images/tiff_reader.cpp host/images/tiff_samples.cpp~Premultiply host/images/tiff_library.cpp"
  [fuzz_image_jpeg]="host/images/jpeg_file.cpp~Writer|CreateJpeg host/images/jpeg_fault.cpp"
  [fuzz_image_pnm]="host/images/pnm_reader.cpp"
  [fuzz_image_bmp]="host/images/bmp_file.cpp~Writer|CreateBmp"
  [fuzz_image_webp]="host/images/webp_file.cpp~Writer|CreateWebP|EncodeError|WebPBytes"
  [fuzz_image_gif]="host/images/gif_file.cpp"
  [fuzz_metadata_png]="host/images/png_metadata.cpp"
  [fuzz_metadata_jpeg]="host/images/jpeg_metadata.cpp"
  [fuzz_metadata_tiff]="host/images/tiff_metadata.cpp"
  [fuzz_exif_block]="host/images/exif_block.cpp"
  [fuzz_params]="module/plugin/threshold_params.cpp"
  [fuzz_tokens]="module/support/tokens.cpp"
  [fuzz_text]="platform/win32/gdi/text.cpp platform/win32/gdi/font_raster.cpp platform/win32/user/draw_text.cpp"
  [fuzz_resources]="platform/win32/kernel/resource.cpp"
  [fuzz_dialog_template]="platform/win32/user/dialog_template.cpp platform/win32/user/dialog.cpp"
  [fuzz_panel_template]="module/plugin/panel_template.cpp"
  [fuzz_panel_messages]="module/dialog/dialog_controller.cpp module/dialog/slider.cpp platform/win32/comctl/trackbar.cpp platform/win32/user/window.cpp platform/win32/user/dialog.cpp"
  [fuzz_patch_paint]="module/patch/patch_control.cpp module/patch/patch_paint.cpp"
  [fuzz_pixel_kernels]="module/effect/pixel_kernels.cpp"
  [fuzz_run_phase]="module/effect/row_driver.cpp module/effect/threshold_run.cpp"
)

target=${1:?"usage: fuzz/coverage.sh TARGET|all [CORPUS_DIR...]"}
shift
extra=("$@")
targets=()
if [ "$target" = all ]; then
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
else
  targets=("$target")
fi

build=build/fuzz-coverage
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
flags+=" -fprofile-instr-generate -fcoverage-mapping"
cmake --preset fuzz -B "$build" -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined -fprofile-instr-generate" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined -fprofile-instr-generate" >/dev/null
cmake --build "$build" -j "${FUZZ_BUILD_JOBS:-8}" --target "${targets[@]}" >/dev/null

export ASAN_OPTIONS=${ASAN_OPTIONS:-allocator_may_return_null=1:max_allocation_size_mb=1024:detect_leaks=0}
printf '%-22s %-44s %16s %16s\n' target file lines branches
for t in "${targets[@]}"; do
  [ -n "${files[$t]:-}" ] || { echo "coverage: no files named for $t" >&2; exit 1; }
  out=$build/report/$t
  rm -rf "$out"
  mkdir -p "$out"
  # The layer's code runs from libwin32.so for the targets that link the module.
  objects=("$build/bin/$t")
  library=$(ldd "$build/bin/$t" | awk '$1 == "libwin32.so" {print $3}')
  [ -z "$library" ] || objects+=(-object "$library")
  (cd "$out" && LLVM_PROFILE_FILE="$root/$out/%p.profraw" "$root/$build/bin/$t" -runs=0 -timeout=20 \
    -rss_limit_mb=2048 "$root/fuzz/corpus/$t" "${extra[@]}" >replay.log 2>&1) ||
    { echo "coverage: $t failed on its corpus, log $out/replay.log" >&2; exit 1; }
  llvm-profdata-14 merge -sparse "$out"/*.profraw -o "$out/$t.profdata"
  read -r -a sources <<<"${files[$t]}"
  # A file's row: name, then regions, functions, lines and branches, each
  # as count, missed, cover. A file that holds a writer as well as the
  # reader a target tests is counted over its other functions only: the
  # function rows (-show-functions, mangled names) left after the pattern.
  for entry in "${sources[@]}"; do
    source=${entry%%~*}
    if [[ $entry == *~* ]]; then
      llvm-cov-14 report "${objects[@]}" -instr-profile="$out/$t.profdata" -show-functions "$source" |
        awk -v t="$t" -v path="$source (reading)" -v skip="${entry#*~}" '
          NF == 10 && $1 != "TOTAL" && $2 ~ /^[0-9]+$/ && $1 !~ skip { lines += $5; lmiss += $6; branches += $8; bmiss += $9 }
          END {
            printf "%-22s %-44s %6.2f%% of %5d %6.2f%% of %5d\n", t, path,
              lines ? 100 * (lines - lmiss) / lines : 0, lines, branches ? 100 * (branches - bmiss) / branches : 0, branches
          }'
    else
      llvm-cov-14 report "${objects[@]}" -instr-profile="$out/$t.profdata" "$source" |
        awk -v t="$t" -v path="$source" '$1 == "TOTAL" { printf "%-22s %-44s %7s of %5s %7s of %5s\n", t, path, $10, $8, $13, $11 }'
    fi
  done
  if [ "${FUZZ_COVERAGE_LINES:-0}" = 1 ]; then
    llvm-cov-14 show "${objects[@]}" -instr-profile="$out/$t.profdata" "${sources[@]%%~*}" -show-line-counts \
      >"$out/lines.txt"
    echo "coverage: lines of $t in $out/lines.txt" >&2
  fi
done
