#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) and runs each for SECONDS (default 30)
# on a corpus seeded from Resources/ and the test fixtures. Prints each target's executions;
# fails when a target finds a crash (the input is kept in build/fuzz/crashes/TARGET/).
#   bash tools/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
    targets=(fuzz_layout fuzz_armature fuzz_plist fuzz_settings fuzz_image fuzz_script fuzz_particles
        fuzz_texts)
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" --target "${targets[@]}"

seed() {
    local target=$1 dir=build/fuzz/corpus/$1
    mkdir -p "$dir"
    case $target in
        fuzz_layout) find Resources/res-normal/config -name '*.json' ; find tests/engine/ui/fixtures -name '*.json' ;;
        fuzz_armature) find Resources/res-normal/ani -name '*.ExportJson' ; find tests/engine/anim/fixtures -name '*.ExportJson' ;;
        fuzz_plist) find Resources tests -name '*.plist' ;;
        fuzz_settings) find tests -name 'settings*.json' ;;
        fuzz_image) find tests/engine/render/fixtures -name '*.png' -o -name '*.jpg' ;;
        fuzz_script) find tools tests -name '*.script' ;;
        fuzz_particles) find Resources tests -name '*.plist' ;;
        fuzz_texts) find Resources -name 'texts.json' ;;
    esac | while read -r f; do
        # Large pictures slow every run down; the fixtures are small on purpose.
        if [[ $(stat -c %s "$f") -le 65536 ]]; then
            cp "$f" "$dir/$(echo "$f" | tr '/' '_')"
        fi
    done
    if [[ $target == fuzz_settings ]]; then
        printf '{"format":1,"values":{"music_state":false,"n":3,"s":"x"}}' >"$dir/good.json"
    fi
}

status=0
for target in "${targets[@]}"; do
    seed "$target"
    crashes=build/fuzz/crashes/$target
    mkdir -p "$crashes"
    log=build/fuzz/$target.log
    if build/fuzz/fuzz/$target -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 \
        -artifact_prefix="$crashes/" "build/fuzz/corpus/$target" >"$log" 2>&1; then
        runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
        [[ -n $runs ]] || runs=$(grep -Eo '^#[0-9]+' "$log" | tail -1 | tr -d '#')
        echo "$target: ${runs:-?} executions in ${seconds} s, no crash"
    else
        echo "$target: FAILED (see $log and $crashes)"
        tail -30 "$log"
        status=1
    fi
done
exit $status
