#!/usr/bin/env python3
"""Memory over a long session: the robot plays VISITS visits in one process at each frame size,
and this prints the resident and peak size after the 1st, 2nd, 10th and last visit, and checks
the bounds: resident memory after the last visit is within 5 % of what it was after the second
(flat: nothing piles up from visit to visit; the range in between is printed), and the peak stays
under the
frame's limit (150 MB at 1920x1080, 100 MB at 1136x640). The game runs headless, its settings,
pictures and thumbnails in a scratch folder. Each bound that fails is named, and the exit status
is 1 (2 when the game cannot be run or ends badly).

    python3 tools/memory.py [--visits 50] [--frame 1920x1080 --frame 1136x640]
                            [--game build/default/app/kidsvet]
    python3 tools/memory.py --short     # 6 visits a frame size, for CI
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

# Peak resident memory allowed per frame size, in MB; other sizes get the largest.
LIMITS_MB = {"1920x1080": 150, "1136x640": 100}
GROWTH_PERCENT = 5


def measure(game, frame, visits, seed):
    """Resident and peak kB after every visit, or an error text."""
    with tempfile.TemporaryDirectory() as tmp:
        trace = os.path.join(tmp, "trace.jsonl")
        command = [game, "--headless", "--autoplay", "--visits", str(visits), "--frame", frame,
                   "--seed", str(seed), "--trace", trace,
                   "--config-dir", os.path.join(tmp, "cfg"),
                   "--pictures-dir", os.path.join(tmp, "pics"),
                   "--cache-dir", os.path.join(tmp, "cache")]
        try:
            # A headless visit takes well under a second: minutes mean the robot is stuck.
            run = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                 text=True, timeout=60 + 10 * visits)
        except subprocess.TimeoutExpired:
            return None, f"the game did not finish {visits} visits in time"
        if run.returncode != 0:
            return None, f"the game ended with {run.returncode}: {run.stderr.strip()[-500:]}"
        visited = {}
        with open(trace) as f:
            for line in f:
                e = json.loads(line)
                if e.get("event") == "autoplay_visit":
                    visited[e["visits"]] = (e["resident_kb"], e["peak_kb"])
    if sorted(visited) != list(range(1, visits + 1)):
        return None, f"the trace has {len(visited)} of {visits} visits"
    return visited, None


def check(frame, visits, visited):
    """Prints the figures of one frame size; returns what is wrong (empty when nothing)."""
    wrong = []
    limit = LIMITS_MB.get(frame, max(LIMITS_MB.values()))
    marks = sorted({1, min(2, visits), min(10, visits), visits})
    print(f"frame {frame}, {visits} visits in one process")
    for v in marks:
        rss, peak = visited[v]
        print(f"  after visit {v:3d}: resident {rss / 1024:6.1f} MB, peak {peak / 1024:6.1f} MB")
    peak = max(p for _, p in visited.values()) / 1024
    if peak > limit:
        wrong.append(f"{frame}: peak {peak:.1f} MB is over the {limit} MB limit")
    print(f"  peak {peak:.1f} MB (at most {limit} MB)")
    if visits >= 3:
        # The last visit against the second: what piles up shows there, while a passing
        # megabyte of a single visit (a larger photo, a thumbnail) does not count.
        settled = visited[2][0]
        highest = max(rss for v, (rss, _) in visited.items() if v >= 2)
        lowest = min(rss for v, (rss, _) in visited.items() if v >= 2)
        change = (visited[visits][0] - settled) / settled * 100
        growth, shrink = max(change, 0), max(-change, 0)
        print(f"  after visit 2: resident from {lowest / 1024:.1f} to {highest / 1024:.1f} MB, "
              f"after the last {change:+.1f} % of visit 2 (at most {GROWTH_PERCENT} % either way)")
        if growth > GROWTH_PERCENT:
            wrong.append(f"{frame}: resident memory grew {growth:.1f} % from the second visit "
                         f"(at most {GROWTH_PERCENT} %): something is kept from visit to visit")
        if shrink > GROWTH_PERCENT:
            wrong.append(f"{frame}: resident memory fell {shrink:.1f} % from the second visit "
                         f"(at most {GROWTH_PERCENT} %): the second visit held what it should not")
    else:
        print("  (flatness needs 3 visits or more)")
    return wrong


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--visits", type=int, default=50)
    parser.add_argument("--frame", action="append",
                        help="WxH, may be given more than once (default 1920x1080 and 1136x640)")
    parser.add_argument("--game", default="build/default/app/kidsvet")
    parser.add_argument("--seed", type=int, default=7)
    parser.add_argument("--short", action="store_true",
                        help="6 visits a frame size (about 10 s), as CI runs it")
    args = parser.parse_args()
    if not (os.path.isfile(args.game) and os.access(args.game, os.X_OK)):
        print(f"memory: no game program at {args.game}: build it first or give --game",
              file=sys.stderr)
        return 2
    frames = args.frame or ["1920x1080", "1136x640"]
    visits = 6 if args.short else args.visits
    if visits < 1:
        print("memory: --visits must be 1 or more", file=sys.stderr)
        return 2
    wrong = []
    for frame in frames:
        visited, error = measure(args.game, frame, visits, args.seed)
        if error:
            print(f"memory: {frame}: {error}", file=sys.stderr)
            return 2
        wrong += check(frame, visits, visited)
    if wrong:
        for w in wrong:
            print("memory: OUT OF BOUNDS: " + w, file=sys.stderr)
        return 1
    print("within bounds")
    return 0


if __name__ == "__main__":
    sys.exit(main())
