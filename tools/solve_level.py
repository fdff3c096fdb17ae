#!/usr/bin/env python3
"""Finds a winning --hold schedule for a level by searching take-off frames with the headless
program.

    tools/solve_level.py build/debug/src/app/innerline --level 1
    tools/solve_level.py build/debug/src/app/innerline --scene assets/levels/level02.json

Each take-off is a one-frame press of Space. From the frame the ball lands (or starts), every
frame on that wall is a candidate take-off; the search replays the level from its start for each
candidate (the program is deterministic), keeps those that land on a wall, and goes deeper, most
promising first (the highest landing). It prints the schedule as --hold ranges and the frames of
each take-off and landing."""
import argparse
import json
import subprocess
import sys


# Frames a run goes on after its last take-off: enough for a flight and a run along a wall, and
# a stop for a ball that would orbit a loop for ever.
HORIZON = 480


def run(binary, target, holds):
    cmd = [binary, "--headless", *target, "--trace", "-", "--events", "-"]
    if holds:
        cmd += ["--hold", ",".join(str(h) for h in holds)]
    cmd += ["--frames", str((holds[-1] if holds else 0) + HORIZON)]
    out = subprocess.run(cmd, capture_output=True, text=True, check=False).stdout.splitlines()
    # With --frames the run goes on after the outcome (into the next level after a win): the
    # first outcome event ends what counts.
    trace, result = [], "running"
    for line in out:
        if line.startswith('{"frame"'):
            trace.append(json.loads(line))
        elif line.startswith('{"event"'):
            event = json.loads(line)["event"]
            if event in ("level_complete", "level_fail"):
                result = "win" if event == "level_complete" else "dead"
                break
    return trace, {"result": result}


def landings(trace):
    """(frame, wall, wallPosition, y) of every frame in which the ball is on a new wall."""
    result = []
    previous = None
    for t in trace:
        if t["wall"] is not None and previous is None:
            result.append((t["frame"], t["wall"], t["wallPosition"], t["y"]))
        previous = t["wall"]
    return result


def solve(binary, target, holds, seen, depth, stride):
    trace, summary = run(binary, target, holds)
    if summary["result"] == "win":
        return holds
    if depth == 0:
        return None
    last = holds[-1] if holds else 0
    lands = [l for l in landings(trace) if l[0] > last]
    if not lands:
        return None
    land_frame, wall, _, _ = lands[0]
    on_wall = [t["frame"] for t in trace if t["frame"] >= land_frame and t["wall"] == wall]
    # Frames of one uninterrupted run on that wall.
    run_frames = []
    for f in on_wall:
        if run_frames and f != run_frames[-1] + 1:
            break
        run_frames.append(f)
    options = []
    for f in run_frames[::stride]:
        t2, s2 = run(binary, target, holds + [f])
        if s2["result"] == "win":
            return holds + [f]
        nxt = [l for l in landings(t2) if l[0] > f]
        if not nxt:
            continue
        key = (nxt[0][1], round(nxt[0][2], 1))
        if key in seen:
            continue
        seen.add(key)
        options.append((-nxt[0][3], f))
    for _, f in sorted(options):
        found = solve(binary, target, holds + [f], seen, depth - 1, stride)
        if found:
            return found
    return None


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("binary")
    g = p.add_mutually_exclusive_group(required=True)
    g.add_argument("--level")
    g.add_argument("--scene")
    p.add_argument("--max-jumps", type=int, default=40)
    p.add_argument("--stride", type=int, default=2, help="candidate take-off every N frames")
    a = p.parse_args()
    target = ["--level", a.level] if a.level else ["--scene", a.scene]
    holds = solve(a.binary, target, [], set(), a.max_jumps, a.stride)
    if not holds:
        print("no winning schedule found", file=sys.stderr)
        return 1
    print(",".join(str(h) for h in holds))
    return 0


if __name__ == "__main__":
    sys.exit(main())
