#!/usr/bin/env bash
# What the window program costs on the home screen left alone: CPU time (as a share of one
# core), resident memory and threads over 10 seconds under a virtual display, at 1136 x 640 and
# 1920 x 1080, beside the same with every frame drawn whole (KV_FULL_REDRAW=1).
# Usage: tools/window_cost.sh [seconds] [extra program flags, e.g. --present renderer]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
shift || true
cmake --preset default >/dev/null
cmake --build --preset default -j 6 --target kidsvet >/dev/null
game=build/default/app/kidsvet
ticks=$(getconf CLK_TCK)

# The game's process among the descendants of $1 (xvfb-run starts it below a shell).
game_below() {
    local child
    for child in $(pgrep -P "$1" || true); do
        if [[ $(cat "/proc/$child/comm" 2>/dev/null) == kidsvet ]]; then
            echo "$child"
            return
        fi
        game_below "$child"
    done
}

# One run: starts the game, lets the home screen settle for 2 s, then measures `seconds`.
measure() {
    local frame=$1 full=$2
    shift 2
    local config
    config=$(mktemp -d)
    KV_FULL_REDRAW=$full xvfb-run -a -s "-screen 0 ${frame}x24" \
        "$game" --resources Resources --frame "$frame" --config-dir "$config" \
        --pictures-dir "$config" "$@" >"$config/log" 2>&1 &
    local runner=$!
    local pid=""
    for _ in $(seq 100); do
        pid=$(game_below "$runner")
        [[ -n $pid ]] && break
        sleep 0.1
    done
    if [[ -z $pid ]]; then
        echo "the game did not start at $frame" >&2
        cat "$config/log" >&2
        kill "$runner" 2>/dev/null || true
        return 1
    fi
    sleep 2
    cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
    local before after
    before=$(cpu)
    sleep "$seconds"
    after=$(cpu)
    local rss threads
    rss=$(awk '/VmRSS/ {print int($2 / 1024)}' "/proc/$pid/status")
    threads=$(awk '/Threads/ {print $2}' "/proc/$pid/status")
    kill "$pid" 2>/dev/null || true
    wait "$runner" 2>/dev/null || true
    rm -rf "$config"
    awk -v t="$((after - before))" -v hz="$ticks" -v s="$seconds" -v f="$frame" \
        -v full="$full" -v rss="$rss" -v th="$threads" 'BEGIN {
            printf "%-10s %-14s %7.1f %% of a core %6d MB resident %4d threads\n",
                   f, (full == "1" ? "whole frames" : "what changed"), 100 * t / hz / s, rss, th
        }'
}

for frame in 1136x640 1920x1080; do
    measure "$frame" 0 "$@"
    measure "$frame" 1 "$@"
done
