#!/usr/bin/env bash
# Runs every fuzz target for FUZZ_SECONDS (default 30) from its seed corpus
# in fuzz/corpus/<target>/, all targets at once, and prints per target its
# runs and its runs a second on one worker. New corpus entries and any
# crashing input go to a temporary folder, so the tree is not written unless
# FUZZ_MERGE=1 says so. Fails when a target crashes, leaks, trips a sanitizer
# or a check; the input that did it is kept and its path printed.
#
#   fuzz/run.sh             build, then run every target
#   fuzz/run.sh fuzz_params run only the targets named
#   FUZZ_SECONDS=0          skip the runs (the build still happens)
#   FUZZ_SEED=0             a fresh random seed per target (default: 1)
#   FUZZ_JOBS=N             N workers per target, sharing its corpus, each with
#                           a seed of its own (default 1)
#   FUZZ_AT_ONCE=N          at most N targets at a time (default: all)
#   FUZZ_MERGE=1            afterwards, merge the entries that reach something
#                           new into fuzz/corpus/<target>/ (-merge=1)
#
# A long campaign on six processors, its finds kept as seeds:
#   FUZZ_SECONDS=900 FUZZ_SEED=0 FUZZ_AT_ONCE=6 FUZZ_MERGE=1 fuzz/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${FUZZ_SECONDS:-30}
# A fixed seed makes the test command's runs repeatable; FUZZ_SEED=0 lets
# each run pick its own, for longer hunts.
seed=${FUZZ_SEED:-1}
workers=${FUZZ_JOBS:-1}
merge=${FUZZ_MERGE:-0}
fuzz/build.sh >/dev/null

targets=("$@")
if ((${#targets[@]} == 0)); then
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi
at_once=${FUZZ_AT_ONCE:-${#targets[@]}}
((seconds > 0)) || { echo "fuzz: FUZZ_SECONDS=0, runs skipped" >&2; exit 0; }

# A single allocation beyond 1 GiB fails (std::bad_alloc) instead of ending
# the run: a tiny file may claim a vast image, and the host reports that.
export ASAN_OPTIONS=${ASAN_OPTIONS:-allocator_may_return_null=1:max_allocation_size_mb=1024}
work=$(mktemp -d -t fx-fuzz-XXXXXX)

# One target's run in its own folder: libFuzzer's workers write their logs
# (fuzz-N.log) where they run; a single run logs to 'log'.
run_target() {
  local target=$1 binary=$root/build/fuzz/bin/$1 dir=$work/$1
  # Workers given one seed would repeat each other's mutations: with
  # several, each picks its own.
  local seeded=$seed
  ((workers > 1)) && seeded=0
  local flags=(-seed="$seeded" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1
    -artifact_prefix="$dir/crash/" "$dir/corpus" "$root/fuzz/corpus/$target")
  # A dictionary of the format's names and markers, where the target has one.
  [ -f "$root/fuzz/dict/$target.dict" ] && flags+=(-dict="$root/fuzz/dict/$target.dict")
  cd "$dir"
  if ((workers > 1)); then
    "$binary" -jobs="$workers" -workers="$workers" "${flags[@]}" >log 2>&1
  else
    "$binary" "${flags[@]}" >log 2>&1
  fi
}

pids=()
for target in "${targets[@]}"; do
  [ -x "build/fuzz/bin/$target" ] || { echo "fuzz: no binary for $target" >&2; exit 1; }
  mkdir -p "$work/$target/corpus" "$work/$target/crash"
  while (($(jobs -rp | wc -l) >= at_once)); do wait -n || true; done
  run_target "$target" &
  pids+=($!)
done

failed=()
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  dir=$work/$target
  status=0
  wait "${pids[$i]}" || status=$?
  # Every worker's log: the executed units and the rate it ran at.
  logs=("$dir/log")
  ((workers > 1)) && logs=("$dir"/fuzz-*.log)
  runs=$(cat "${logs[@]}" 2>/dev/null | sed -n 's/^stat::number_of_executed_units: *//p' | awk '{s += $1} END {print s + 0}')
  rate=$(cat "${logs[@]}" 2>/dev/null | sed -n 's/^stat::average_exec_per_sec: *//p' |
    awk -v n="$workers" '{s += $1} END {printf "%d", s / n}')
  if ((status == 0)) && [ -z "$(ls -A "$dir/crash")" ]; then
    printf 'fuzz: %-22s %12s runs, %7s a second a worker, clean\n' "$target" "$runs" "$rate" >&2
  else
    failed+=("$target")
    printf 'fuzz: %-22s FAILED, log %s\n' "$target" "${logs[*]}" >&2
    grep -h -m1 -E 'ERROR|check failed|runtime error' "${logs[@]}" >&2 || true
    ls "$dir/crash" >&2 || true
  fi
done

if [ "$merge" = 1 ]; then
  for target in "${targets[@]}"; do
    before=$(ls "fuzz/corpus/$target" | wc -l)
    "build/fuzz/bin/$target" -merge=1 -timeout=20 -rss_limit_mb=2048 "fuzz/corpus/$target" "$work/$target/corpus" \
      >"$work/$target/merge.log" 2>&1 || { echo "fuzz: merge of $target failed, log $work/$target/merge.log" >&2; continue; }
    printf 'fuzz: %-22s %d entries merged into fuzz/corpus/%s\n' "$target" \
      $(($(ls "fuzz/corpus/$target" | wc -l) - before)) "$target" >&2
  done
fi

if ((${#failed[@]})); then
  echo "fuzz: failed targets: ${failed[*]} (inputs kept in $work)" >&2
  exit 1
fi
rm -rf "$work"
