#!/usr/bin/env python3
"""Monkey runs of the whole game over a range of seeds.

Each seed is played by innerline_monkey (random taps, holds, drags, Space holds and back-key
presses, checked after every frame: no error logged, never stuck, a settled screen's button
leads on). Its recorded --input script is then replayed by the real program,

    innerline --headless --frames N --input SEED.input --data-dir DIR

(DIR holding the store the seed started from), which must exit 0, print no error and no
sanitizer report, and end with the same summary line. The first seed is also played a second
time: the same seed must give the same script and summary.

    tests/monkey/run.py --monkey build/asan/tests/monkey/innerline_monkey \\
        --innerline build/asan/src/app/innerline --seeds 1-200 --frames 20000 --jobs 6

Prints one line per failed seed (with the command that replays it) and a closing line of
figures: seeds, frames, events, probes, replays, wins, the states seen, the result.
"""

import argparse
import concurrent.futures
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

SANITIZER_MARKS = ("Sanitizer", "runtime error:")


def problems_in(stderr):
    """Lines of a run's stderr that report an error or a sanitizer finding."""
    return [line for line in stderr.splitlines()
            if line.startswith("error:") or any(mark in line for mark in SANITIZER_MARKS)]


def play(monkey, seed, frames, work, tag=""):
    """One monkey run; returns (figures or None, failure text or None, script, store)."""
    script = os.path.join(work, f"{seed}{tag}.input")
    store = os.path.join(work, f"{seed}{tag}.store.json")
    run = subprocess.run([monkey, "--seed", str(seed), "--frames", str(frames),
                          "--script", script, "--store", store],
                         capture_output=True, text=True)
    figures = None
    try:
        figures = json.loads(run.stdout.strip().splitlines()[-1])
    except (IndexError, ValueError):
        pass
    failure = None
    found = problems_in(run.stderr)
    if run.returncode != 0 or found or figures is None:
        failure = (f"innerline_monkey exited with {run.returncode}: "
                   + (run.stderr.strip() or "no output")[-3000:])
    return figures, failure, script, store


def replay(innerline, frames, script, store, work, seed):
    """The script through the real command line; returns (summary line, failure text or None)."""
    data = tempfile.mkdtemp(prefix=f"data-{seed}-", dir=work)
    try:
        with open(store, encoding="utf-8") as f:
            if json.load(f):
                shutil.copy(store, os.path.join(data, "store.json"))
        command = [innerline, "--headless", "--frames", str(frames), "--input", script,
                   "--data-dir", data]
        run = subprocess.run(command, capture_output=True, text=True)
        lines = run.stdout.strip().splitlines()
        summary = lines[-1] if lines else ""
        found = problems_in(run.stderr)
        if run.returncode != 0 or found:
            return summary, (f"{' '.join(command)} exited with {run.returncode}: "
                             + "\n".join(found or [run.stderr.strip()])[-3000:])
        try:
            parsed = json.loads(summary)
            assert set(parsed) == {"frames", "result", "ball", "screen"}
            assert parsed["frames"] == frames
        except (ValueError, AssertionError):
            return summary, f"{' '.join(command)}: no summary line, got {summary!r}"
        return summary, None
    finally:
        shutil.rmtree(data, ignore_errors=True)


def check_seed(args, seed, work):
    """Everything for one seed; returns (figures or None, list of failures)."""
    figures, failure, script, store = play(args.monkey, seed, args.frames, work)
    if failure:
        frames = figures["frames"] if figures else args.frames
        return figures, [f"seed {seed}: {failure}\n  replay: {args.innerline} --headless "
                         f"--frames {frames} --input {script} (store: {store})"]
    failures = []
    summary, failure = replay(args.innerline, args.frames, script, store, work, seed)
    if failure:
        failures.append(f"seed {seed}: {failure}")
    elif summary != figures["summary"]:
        failures.append(f"seed {seed}: the command line ended on {summary}, the monkey on "
                        f"{figures['summary']}; script {script}")
    if seed == args.first:
        again, failure, script2, _ = play(args.monkey, seed, args.frames, work, tag="-again")
        with open(script, encoding="utf-8") as a, open(script2, encoding="utf-8") as b:
            same_script = a.read() == b.read()
        if failure or not same_script or again["summary"] != figures["summary"]:
            failures.append(f"seed {seed}: a second run of the seed differs "
                            f"({failure or 'script or summary'})")
    return figures, failures


def seed_range(text):
    first, _, last = text.partition("-")
    first, last = int(first), int(last or first)
    if last < first:
        raise argparse.ArgumentTypeError(f"{text}: the range ends before it starts")
    return first, last


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--monkey", required=True, help="the innerline_monkey program")
    parser.add_argument("--innerline", required=True, help="the innerline program")
    parser.add_argument("--seeds", type=seed_range, default=(1, 4), help="A-B, inclusive")
    parser.add_argument("--frames", type=int, default=6000, help="frames per seed (1/60 s)")
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("--work", help="folder for scripts and stores (default: a temp folder)")
    args = parser.parse_args()
    args.first, last = args.seeds
    work = args.work or tempfile.mkdtemp(prefix="innerline-monkey-")
    os.makedirs(work, exist_ok=True)

    started = time.monotonic()
    totals = {"seeds": 0, "frames": 0, "events": 0, "probes": 0, "replays": 0, "wins": 0,
              "longest_between": 0}
    states, failures = set(), []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        runs = [pool.submit(check_seed, args, seed, work) for seed in range(args.first, last + 1)]
        for run in runs:
            figures, found = run.result()
            failures += found
            for line in found:
                print(line, flush=True)
            if figures:
                totals["seeds"] += 1
                for key in ("frames", "events", "probes", "replays", "wins"):
                    totals[key] += figures[key]
                states.update(figures["states"])
                totals["longest_between"] = max(totals["longest_between"],
                                                figures["longestBetween"])
    totals["seeds_range"] = f"{args.first}-{last}"
    totals["states"] = sorted(states)
    totals["seconds"] = round(time.monotonic() - started, 1)
    totals["result"] = "fail" if failures else "pass"
    print(json.dumps(totals), flush=True)
    if not args.work and not failures:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
