#!/usr/bin/env bash
# Builds the coverage preset (gcc --coverage), runs its tests and prints the
# line coverage of each folder of the tree in the order of layers.txt, then
# of the whole product (tests, benchmarks and fuzz targets left out).
#
#   scripts/coverage.sh            FX_COVERAGE_HTML=DIR also writes a report per file
#
# Counters are updated atomically: the band pipeline and the concurrency
# tests run the same code on many threads. Two tests cannot hold under the
# instrumentation and are left out by the preset: the module's exports
# (libgcov adds its own symbols) and the full-disk run (libgcov reports on
# standard error that it cannot write its counters past the file-size limit).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh coverage
build=build/coverage
scripts/build.sh coverage
# Counters from an earlier run would add to this one's.
find "$build" -name '*.gcda' -delete
status=0
ctest --preset coverage >"$build/ctest.log" 2>&1 || status=$?
tail -n 3 "$build/ctest.log"
summary=$build/coverage.json
# The compiler checks' objects under CMakeFiles/ are not the tree's.
if ! gcovr --root . --object-directory "$build" --exclude-directories "$build/CMakeFiles" -j 8 \
  --filter 'platform/' --filter 'framelib/' --filter 'module/' --filter 'host/' \
  --json-summary "$summary" ${FX_COVERAGE_HTML:+--html-details "$FX_COVERAGE_HTML/index.html"} \
  >"$build/gcovr.log" 2>&1; then
  cat "$build/gcovr.log" >&2
  echo "coverage: gcovr failed" >&2
  exit 1
fi
python3 - "$summary" <<'PY'
import json, sys

def folders():
    order = []
    for line in open("layers.txt", encoding="utf-8"):
        line = line.split("#", 1)[0].strip()
        if line:
            order.append(line.partition(":")[0].strip())
    return [f for f in order if not f.startswith(("tests", "bench", "fuzz"))]

order = folders()
totals = {f: [0, 0] for f in order}
for entry in json.load(open(sys.argv[1]))["files"]:
    name = entry["filename"]
    owner = max((f for f in order if name.startswith(f + "/")), key=len, default=None)
    if owner is None:
        continue
    totals[owner][0] += entry["line_covered"]
    totals[owner][1] += entry["line_total"]
print(f"{'folder':<28}{'lines':>8}{'covered':>9}{'coverage':>10}")
covered = total = 0
for f in order:
    c, t = totals[f]
    covered, total = covered + c, total + t
    if t:
        print(f"{f:<28}{t:>8}{c:>9}{100 * c / t:>9.1f}%")
print(f"{'all':<28}{total:>8}{covered:>9}{100 * covered / max(total, 1):>9.1f}%")
PY
if [ "$status" != 0 ]; then
  echo "coverage: some tests failed (see $build/ctest.log); the figures cover the tests that ran" >&2
fi
exit "$status"
