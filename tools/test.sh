#!/usr/bin/env bash
# Builds Kids Vet and runs every test. Pass --asan for the sanitizer build with GCC, --clang
# for the same sanitizers with clang.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
preset=default
case "${1:-}" in
    --asan) preset=asan ;;
    --clang) preset=clang ;;
esac
jobs=$(nproc)
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
ctest --preset "$preset" -j "$jobs"
