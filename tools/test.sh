#!/usr/bin/env bash
# Builds Kids Vet and runs every test.
#
#   tools/test.sh [--asan | --clang] [-j N] [--verbose]
#
# --asan runs the sanitizer build with GCC, --clang the same sanitizers with clang. -j N builds
# and tests with N jobs (default: every core). The test run is quiet: a summary line when all
# pass, else every failing test's name and its whole output; --verbose shows every test.
set -euo pipefail
cd "$(dirname "$0")/.."

preset=default
jobs=$(nproc)
verbose=0
while (($#)); do
    case "$1" in
        --asan) preset=asan ;;
        --clang) preset=clang ;;
        -j | --jobs)
            jobs=${2:-}
            shift
            ;;
        -j*) jobs=${1#-j} ;;
        --verbose) verbose=1 ;;
        *)
            echo "usage: tools/test.sh [--asan | --clang] [-j N] [--verbose]" >&2
            exit 2
            ;;
    esac
    shift
done
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
    echo "tools/test.sh: -j needs a number of jobs, not '$jobs'" >&2
    exit 2
fi

bash tools/deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
if ((verbose)); then
    exec ctest --preset "$preset" -j "$jobs"
fi
log="build/$preset/test-output.log"
if ctest --preset "$preset" -j "$jobs" >"$log" 2>&1; then
    grep -E '^[0-9]+% tests passed|^Total Test time' "$log"
else
    # Everything but the starts and the passes: each failure keeps its whole output.
    grep -v -E '^ +Start +[0-9]+: |Test +#[0-9]+: .* +Passed +[0-9.]+ sec$' "$log"
    echo "tools/test.sh: the whole run is in $log" >&2
    exit 1
fi
