#!/usr/bin/env bash
# Checks what the repository keeps true without building: every C++ source is formatted as
# .clang-format says, and Resources/ is exactly what the generators make from assets/.
# The generator's packages come from `tools/deps.sh --generator`.
set -euo pipefail
cd "$(dirname "$0")/.."

echo "check: clang-format"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "check: every C++ source is formatted"

bash tools/generate.sh --check
