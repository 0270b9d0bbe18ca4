#!/usr/bin/env bash
# Builds every fuzz target with the fuzz preset (clang, libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer) into build/fuzz/bin.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${FUZZ_BUILD_JOBS:-8}"
