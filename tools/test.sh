#!/usr/bin/env bash
# Builds Kids Vet and runs every test. Pass --asan for the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
preset=default
if [[ "${1:-}" == "--asan" ]]; then
    preset=asan
fi
jobs=$(nproc)
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
ctest --preset "$preset" -j "$jobs"
