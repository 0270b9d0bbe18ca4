#!/usr/bin/env bash
# Runs every fuzz target for FUZZ_SECONDS (default 30) from its seed corpus
# in fuzz/corpus/<target>/, all targets at once. New corpus entries and any
# crashing input go to a temporary folder, so the tree is never written.
# Fails when a target crashes, leaks, trips a sanitizer or a check; the
# input that did it is kept and its path printed.
#
#   fuzz/run.sh             build, then run every target
#   fuzz/run.sh fuzz_params run only the targets named
#   FUZZ_SECONDS=0          skip the runs (the build still happens)
#   FUZZ_SEED=0             a fresh random seed per target (default: 1)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-30}
# A fixed seed makes the test command's runs repeatable; FUZZ_SEED=0 lets
# each run pick its own, for longer hunts.
seed=${FUZZ_SEED:-1}
fuzz/build.sh >/dev/null

targets=("$@")
if ((${#targets[@]} == 0)); then
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi
((seconds > 0)) || { echo "fuzz: FUZZ_SECONDS=0, runs skipped" >&2; exit 0; }

# A single allocation beyond 1 GiB fails (std::bad_alloc) instead of ending
# the run: a tiny file may claim a vast image, and the host reports that.
export ASAN_OPTIONS=${ASAN_OPTIONS:-allocator_may_return_null=1:max_allocation_size_mb=1024}
work=$(mktemp -d -t fx-fuzz-XXXXXX)
pids=()
for target in "${targets[@]}"; do
  binary=build/fuzz/bin/$target
  [ -x "$binary" ] || { echo "fuzz: no binary for $target" >&2; exit 1; }
  mkdir -p "$work/$target/corpus" "$work/$target/crash"
  "$binary" -seed="$seed" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/$target/crash/" "$work/$target/corpus" "fuzz/corpus/$target" \
    >"$work/$target/log" 2>&1 &
  pids+=($!)
done

failed=()
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target/log" | tail -1)
    printf 'fuzz: %-22s %12s runs clean\n' "$target" "${runs:-?}" >&2
  else
    failed+=("$target")
    printf 'fuzz: %-22s FAILED, log %s\n' "$target" "$work/$target/log" >&2
    grep -m1 -E 'ERROR|check failed|runtime error' "$work/$target/log" >&2 || true
    ls "$work/$target/crash" >&2 || true
  fi
done
if ((${#failed[@]})); then
  echo "fuzz: failed targets: ${failed[*]} (inputs kept in $work)" >&2
  exit 1
fi
rm -rf "$work"
