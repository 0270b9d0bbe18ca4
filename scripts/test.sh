#!/usr/bin/env bash
# Installs what is missing, checks the includes against the order of layers
# (layers.txt) and the formatting (.clang-format), builds every preset this
# machine can build and runs every test: ctest on default, abi32 and asan,
# the concurrent runs on tsan; on mingw the DLL checks and the Windows
# products under Wine, held to the default preset's; then every fuzz target
# for FX_FUZZ_SECONDS (default 30, 0 skips).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

presets=(${FX_PRESETS:-default abi32 asan tsan mingw})
# fxhost.exe is compared with the Linux build's fxhost: build that too.
if [[ " ${presets[*]} " == *" mingw "* && " ${presets[*]} " != *" default "* ]]; then
  scripts/build.sh default fxhost threshold >/dev/null
fi
failed=()
passed_count=0
failed_count=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT
echo "== layers" >&2
python3 scripts/check_layers.py || failed+=(layers)
echo "== lint" >&2
scripts/lint.sh || failed+=(lint)
for preset in "${presets[@]}"; do
  echo "== $preset" >&2
  : >"$log"
  if scripts/build.sh "$preset" && ctest --preset "$preset" 2>&1 | tee "$log"; then
    :
  else
    failed+=("$preset")
  fi
  # ctest closes with "N% tests passed, F tests failed out of T".
  if summary=$(grep -Eo '[0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1); [ -n "$summary" ]; then
    read -r f _ _ _ _ t <<<"$summary"
    passed_count=$((passed_count + t - f))
    failed_count=$((failed_count + f))
  fi
done
fuzz_seconds=${FX_FUZZ_SECONDS:-30}
if [ "$fuzz_seconds" != 0 ]; then
  echo "== fuzz" >&2
  FUZZ_SECONDS=$fuzz_seconds fuzz/run.sh || failed+=(fuzz)
fi
if ((${#failed[@]})); then
  echo "test: failed: ${failed[*]}" >&2
  echo "test: $passed_count passed, $((failed_count > 0 ? failed_count : ${#failed[@]})) failed"
  exit 1
fi
echo "test: all presets passed: ${presets[*]}" >&2
echo "test: $passed_count passed, 0 failed"
