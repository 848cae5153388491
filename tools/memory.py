#!/usr/bin/env python3
"""Memory over a long session: the robot plays VISITS visits in one process at a frame size,
and this prints the resident and peak size after the 1st, 10th and last visit, and checks
that after the first visit resident memory stays within 5 % and the whole game under 150 MB.

    python3 tools/memory.py [--visits 50] [--frame 1920x1080] [--game build/default/app/kidsvet]
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--visits", type=int, default=50)
    parser.add_argument("--frame", default="1920x1080")
    parser.add_argument("--game", default="build/default/app/kidsvet")
    parser.add_argument("--seed", type=int, default=7)
    args = parser.parse_args()
    if not (os.path.isfile(args.game) and os.access(args.game, os.X_OK)):
        print(f"memory: no game program at {args.game}: build it first or give --game",
              file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory() as tmp:
        trace = os.path.join(tmp, "trace.jsonl")
        run = subprocess.run([args.game, "--autoplay", "--visits", str(args.visits), "--frame",
                              args.frame, "--seed", str(args.seed), "--trace", trace,
                              "--config-dir", os.path.join(tmp, "cfg"),
                              "--pictures-dir", os.path.join(tmp, "pics")],
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if run.returncode != 0:
            print(run.stderr, file=sys.stderr)
            print(f"memory: the game ended with status {run.returncode}", file=sys.stderr)
            return 1
        visits = {}
        with open(trace) as f:
            for line in f:
                e = json.loads(line)
                if e["event"] == "autoplay_visit":
                    visits[e["visits"]] = (e["resident_kb"], e["peak_kb"])
    if sorted(visits) != list(range(1, args.visits + 1)):
        print(f"memory: the trace has {len(visits)} of {args.visits} visits", file=sys.stderr)
        return 1
    marks = sorted({1, min(10, args.visits), args.visits})
    print(f"frame {args.frame}, {args.visits} visits in one process")
    for v in marks:
        rss, peak = visits[v]
        print(f"  after visit {v:3d}: resident {rss / 1024:6.1f} MB, peak {peak / 1024:6.1f} MB")
    first = visits[1][0]
    worst = max(rss for rss, _ in visits.values())
    growth = (visits[args.visits][0] - first) / first * 100
    peak = max(p for _, p in visits.values())
    print(f"  growth after the first visit: {growth:+.1f} %; highest resident {worst / 1024:.1f} MB")
    wrong = []
    if abs(growth) > 5:
        wrong.append(f"resident memory changed {growth:+.1f} % after the first visit (at most 5 %)")
    if peak >= 150 * 1024:
        wrong.append(f"the peak was {peak / 1024:.1f} MB (under 150 MB)")
    if not wrong:
        print("  within 5 % and under 150 MB")
        return 0
    for w in wrong:
        print("memory: OUT OF BOUNDS: " + w, file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
