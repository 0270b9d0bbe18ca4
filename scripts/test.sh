#!/usr/bin/env bash
# Installs what is missing, builds every preset this machine can build and runs
# every test: ctest on default, abi32 and asan, the concurrent runs on tsan;
# the DLL checks on mingw; then every fuzz target for FX_FUZZ_SECONDS
# (default 30, 0 skips).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

presets=(${FX_PRESETS:-default abi32 asan tsan mingw})
failed=()
for preset in "${presets[@]}"; do
  echo "== $preset" >&2
  if scripts/build.sh "$preset" && ctest --preset "$preset"; then
    :
  else
    failed+=("$preset")
  fi
done
fuzz_seconds=${FX_FUZZ_SECONDS:-30}
if [ "$fuzz_seconds" != 0 ]; then
  echo "== fuzz" >&2
  FUZZ_SECONDS=$fuzz_seconds fuzz/run.sh || failed+=(fuzz)
fi
if ((${#failed[@]})); then
  echo "test: failed presets: ${failed[*]}" >&2
  exit 1
fi
echo "test: all presets passed: ${presets[*]}" >&2
