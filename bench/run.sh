#!/usr/bin/env bash
# Builds the benchmarks (the default preset: optimised) and runs them.
#   bench/run.sh [benchmark options...]
# By default every benchmark runs 5 times, the repetitions of all of them
# interleaved so that a change in the machine's load touches them alike; the
# summary at the end gives medians and the ratios to memcpy.
# BUILD_DIR picks the build folder (default: build/default).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build=${BUILD_DIR:-build/default}
cmake --preset default -B "$build" >/dev/null
cmake --build "$build" --target pixel_path_bench
if (($# == 0)); then
  set -- --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true --benchmark_min_time=0.2
fi
echo "machine: $(nproc) processors, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
lscpu 2>/dev/null | grep -E '^L[23] cache' | sed 's/  */ /g' || true
exec "$build/bin/pixel_path_bench" "$@"
