#!/usr/bin/env bash
# Installs what is missing, builds the default preset and runs the main job on
# the built-in sample: grey, RGB and CMYK test charts thresholded into out/demo.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh default fxhost threshold
build/default/bin/fxhost demo "${1:-out/demo}"
