#!/usr/bin/env python3
"""Random-input soak: plays the game headless with random events (taps, drags, presses and
lifts out of order, back, background and foreground) at any point of the screen and beyond
it, through live control, and reports the screens it reached. Use the sanitizer build: a
sanitizer report, a crash or a hang (no answer within the time limit) fails the run.

    python3 tools/soak.py --events 100000 --seed 7 [--game build/asan/app/kidsvet] [--jobs 4]

Each job plays its own seed (seed, seed + 1, ...) with events / jobs events. A job starts a
new game whenever the game ends itself (the exit question answered yes). Random input alone
rarely gets past the examination, so half of the events come from the robot player with
noise (`--autoplay --chaos`): it plays whole visits while random events land on every screen
it reaches (dress-up, the pickers, design and its dialogs too).
"""
import argparse
import collections
import json
import os
import random
import subprocess
import sys
import tempfile
import threading

FRAMES = [(1136, 640), (960, 640), (1920, 1080), (800, 1280), (1024, 1024), (2436, 1125)]


def random_command(rng, width, height, targets):
    # Mostly inside the screen, sometimes well beyond it, often on something the last dump
    # showed (a button, a tool, a pet), so that play reaches every screen.
    def point():
        r = rng.random()
        if r < 0.1:
            return rng.uniform(-300, width + 300), rng.uniform(-300, height + 300)
        if r < 0.55 and targets:
            x, y, w, h = rng.choice(targets)
            return x + w * rng.uniform(0.3, 0.7), y + h * rng.uniform(0.3, 0.7)
        return rng.uniform(0, width), rng.uniform(0, height)

    r = rng.random()
    if r < 0.40:
        x, y = point()
        return f"tap {x:.1f} {y:.1f}"
    if r < 0.60:
        (x1, y1), (x2, y2) = point(), point()
        return f"drag {x1:.1f} {y1:.1f} {x2:.1f} {y2:.1f} {rng.randint(1, 30)}"
    if r < 0.75:
        x, y = point()
        return f"{rng.choice(['down', 'move', 'up'])} {x:.1f} {y:.1f}"
    if r < 0.85:
        return f"wait {rng.choice([0.05, 0.2, 0.5, 1, 2, 4.6])}"
    if r < 0.93:
        return "back"
    return rng.choice(["background", "foreground"])


class Job:
    def __init__(self, game, seed, events, timeout, workdir):
        self.game, self.seed, self.events = game, seed, events
        self.timeout, self.workdir = timeout, workdir
        self.screens = collections.Counter()
        self.sent = 0
        self.failure = None

    def start(self, rng):
        width, height = rng.choice(FRAMES)
        args = [self.game, "--script", "-", "--seed", str(rng.randrange(1 << 31)),
                "--frame", f"{width}x{height}", "--config-dir", os.path.join(self.workdir, "cfg"),
                "--pictures-dir", os.path.join(self.workdir, "pics"),
                "--screenshot-dir", os.path.join(self.workdir, "shots")]
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True, bufsize=1)
        self.err = []
        threading.Thread(target=lambda: self.err.extend(self.proc.stderr), daemon=True).start()
        return width, height

    def answer(self):
        result = []

        def read():
            result.append(self.proc.stdout.readline())

        t = threading.Thread(target=read, daemon=True)
        t.start()
        t.join(self.timeout)
        return result[0] if result else None

    def finish(self, why):
        try:
            self.proc.stdin.close()
        except OSError:
            pass
        try:
            status = self.proc.wait(timeout=self.timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.failure = f"seed {self.seed}: hung at exit after {self.sent} events"
            return
        report = "".join(self.err)
        if status not in (0, 3) or "ERROR: AddressSanitizer" in report or "runtime error" in report:
            self.failure = (f"seed {self.seed}: {why}, status {status} after {self.sent} events\n"
                            + report[-4000:])

    def run(self):
        rng = random.Random(self.seed)
        width, height = self.start(rng)
        targets = []
        while self.sent < self.events and self.failure is None:
            command = random_command(rng, width, height, targets)
            if self.sent % 10 == 0:
                command = "dump"
            try:
                self.proc.stdin.write(command + "\n")
                self.proc.stdin.flush()
            except OSError:
                self.finish("the game closed its input")
                return
            line = self.answer()
            self.sent += 1
            if line is None:
                self.proc.kill()
                self.failure = f"seed {self.seed}: no answer to '{command}' (hang) after {self.sent} events"
                return
            if not line:
                self.finish(f"the game ended at '{command}'")
                return
            answer = json.loads(line)
            if "scene" in answer:
                scene = answer["scene"]
                self.screens[scene["screen"]] += 1
                # Whatever is smaller than the screen is worth touching.
                targets = [n["box"] for n in scene["nodes"]
                           if 0 < n["box"][2] < width * 0.6 and 0 < n["box"][3] < height * 0.8]
            if "exit" in answer:
                # The game ended itself (the exit question); start a new one.
                self.finish("exit")
                if self.failure:
                    return
                width, height = self.start(rng)
        self.finish("end of input")


def chaos_job(game, seed, events, workdir, timeout, results):
    # About 350 random events a visit at this chance.
    visits = max(1, events // 350)
    args = [game, "--autoplay", "--visits", str(visits), "--chaos", "0.3", "--seed", str(seed),
            "--config-dir", os.path.join(workdir, "cfg"), "--pictures-dir", os.path.join(workdir, "pics")]
    try:
        run = subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                             timeout=max(timeout, visits * 30.0))
    except subprocess.TimeoutExpired:
        results.append((0, {}, f"chaos seed {seed}: hung"))
        return
    report = run.stderr
    sent = 0
    for line in report.splitlines():
        if "random events" in line:
            sent = int(line.split(",")[1].split()[0])
    failure = None
    if run.returncode not in (0, 3) or "ERROR: AddressSanitizer" in report or "runtime error" in report:
        failure = f"chaos seed {seed}: status {run.returncode}\n" + report[-4000:]
    results.append((sent, {"robot visits": visits}, failure))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--events", type=int, default=20000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=max(1, min(4, os.cpu_count() or 1)))
    parser.add_argument("--game", default="build/asan/app/kidsvet")
    parser.add_argument("--timeout", type=float, default=120.0, help="seconds before a hang")
    args = parser.parse_args()
    if not (os.path.isfile(args.game) and os.access(args.game, os.X_OK)):
        print(f"soak: no game program at {args.game}: build it first "
              f"(cmake --build --preset asan) or give --game", file=sys.stderr)
        return 2
    per_job = args.events // (2 * args.jobs)
    chaos_results = []
    with tempfile.TemporaryDirectory() as tmp:
        jobs = [Job(args.game, args.seed + i, per_job, args.timeout, os.path.join(tmp, str(i)))
                for i in range(args.jobs)]
        threads = [threading.Thread(target=j.run) for j in jobs]
        threads += [threading.Thread(target=chaos_job,
                                     args=(args.game, args.seed + 1000 + i, per_job,
                                           os.path.join(tmp, "chaos%d" % i), args.timeout,
                                           chaos_results))
                    for i in range(args.jobs)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    screens = collections.Counter()
    for j in jobs:
        screens.update(j.screens)
    random_total = sum(j.sent for j in jobs)
    chaos_total = sum(sent for sent, _, _ in chaos_results)
    visits = sum(extra.get("robot visits", 0) for _, extra, _ in chaos_results)
    print(f"soak: {random_total + chaos_total} events: {random_total} random through live control "
          f"({args.jobs} jobs, seeds {args.seed}..{args.seed + args.jobs - 1}), {chaos_total} "
          f"random during {visits} robot visits over every screen")
    print("screens seen at the live dumps: " + ", ".join(f"{k} {v}" for k, v in screens.most_common()))
    failures = [j.failure for j in jobs if j.failure] + [f for _, _, f in chaos_results if f]
    if random_total + chaos_total == 0 and not failures:
        failures.append("no event reached the game")
    for f in failures:
        print("FAILED: " + f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
