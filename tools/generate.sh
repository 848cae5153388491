#!/usr/bin/env bash
# Regenerates all of Resources/ from assets/ and the generators in tools/.
#
#   tools/generate.sh          rewrite Resources/ in place
#   tools/generate.sh --check  regenerate from scratch in a temporary copy of the repository and
#                              compare with the committed Resources/; exits 1 on any difference,
#                              including files that no generator makes any more
#
# Each generator writes its own part of Resources/ relative to the repository it lives in:
# sounds; property lists, particles and font; pets and their animations; screens and layouts;
# texts and spoken clips. Their tools (sox, LAME, oggenc, rsvg-convert, python3, festival) come from `tools/deps.sh --generator`.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Property lists first: the pen icons of the screens are drawn in the pen table's colours.
GENERATORS=(
    tools/gen_sound/generate.py
    tools/gen_data/generate.py
    tools/gen_pets/generate.py
    tools/gen_screens/generate.py
    tools/gen_voice/generate.py
)

run_all() {
    local root="$1"
    for gen in "${GENERATORS[@]}"; do
        if [[ -f "$root/$gen" ]]; then
            echo "generate: $gen"
            (cd "$root" && python3 "$gen")
        fi
    done
}

case "${1:-}" in
"")
    run_all "$repo"
    ;;
--check)
    tmp="$(mktemp -d)"
    trap 'rm -rf "$tmp"' EXIT
    # A copy of everything but build trees and git data; Resources/ starts empty so that
    # leftovers show up as differences.
    tar -C "$repo" --exclude=./build --exclude=./.git --exclude=./Resources -cf - . |
        tar -C "$tmp" -xf -
    mkdir -p "$tmp/Resources"
    run_all "$tmp" >/dev/null
    if diff -r "$repo/Resources" "$tmp/Resources" >"$tmp.diff" 2>&1; then
        rm -f "$tmp.diff"
        echo "generate --check: Resources/ matches its sources"
    else
        sed -e "s|$tmp/|regenerated/|g" -e "s|$repo/|committed/|g" "$tmp.diff" | head -50
        echo "($(wc -l <"$tmp.diff") lines of differences)"
        rm -f "$tmp.diff"
        echo "generate --check: Resources/ differs from what its sources make" >&2
        exit 1
    fi
    ;;
*)
    echo "usage: tools/generate.sh [--check]" >&2
    exit 2
    ;;
esac
