#!/usr/bin/env bash
# Fails on any C++ source of the tree that .clang-format would change,
# naming each file; `scripts/lint.sh --fix` formats them in place.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c' '*.hpp' 2>/dev/null || find . -name '*.cpp' -o -name '*.h')
if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
report=$(mktemp)
trap 'rm -f "$report"' EXIT
if ! clang-format --dry-run --Werror "${files[@]}" 2>"$report"; then
  grep -o '^[^:]*:[0-9]*:[0-9]*: error' "$report" | cut -d: -f1 | sort -u | sed 's/^/lint: not formatted: /' >&2
  echo "lint: run scripts/lint.sh --fix" >&2
  exit 1
fi
echo "lint: ${#files[@]} files follow .clang-format"
