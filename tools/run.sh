#!/usr/bin/env bash
# Installs what is missing, builds Kids Vet and starts it: in a window where there is a
# display, otherwise a robot plays one visit headless and writes its screenshots and picture
# under build/. `tools/run.sh --help` shows the program's flags.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target kidsvet
game=build/default/app/kidsvet
for arg in "$@"; do
    if [[ "$arg" == "--help" || "$arg" == "-h" ]]; then
        exec "$game" --help
    fi
done
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
    exec "$game" --resources Resources "$@"
fi
out=build/demo-shots
rm -rf "$out"
mkdir -p "$out"
echo "No display found: the robot plays one visit headless; screenshots, trace and the saved"
echo "picture go to $out/"
# The demo keeps its settings to itself so the player's sound setting stays as it was; headless
# asked for outright, so SDL is not even asked for a display it would not find.
"$game" --resources Resources --headless --autoplay --visits 1 --screenshot-dir "$out" \
    --trace "$out/trace.jsonl" --config-dir "$out/config" --pictures-dir "$out/pictures" "$@" >/dev/null
echo "Saved picture: $(find "$out/pictures" -name '*.jpg' | head -1)"
