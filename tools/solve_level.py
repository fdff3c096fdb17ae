#!/usr/bin/env python3
"""Finds the easiest winning --hold schedule of a level and measures how forgiving each of its
jumps is, with the solver built into the game (`innerline --solve`).

    tools/solve_level.py build/release/src/app/innerline --level 1
    tools/solve_level.py build/release/src/app/innerline --scene assets/levels/level02.json --dt 1/120
    tools/solve_level.py build/release/src/app/innerline --level 7 --json

The game replays the level headless in its own process for every candidate take-off (how it
searches and measures: docs/editor.md, "The solver"). This script only runs it and keeps the
output its callers read.

Prints the schedule as --hold ranges; with --json one JSON object with the route (per jump: the
frame, the wall it leaves, its window), the narrowest window and the estimated human win rate."""
import argparse
import json
import subprocess
import sys
from fractions import Fraction


def solve_and_measure(binary, target, dt, known=None):
    """The game's solver report as a dict: won, schedule, jumps, route, narrowest, winRate, runs
    (won false, with runs and how far the best try got, when no route is found). `known`, the
    take-off frames of a schedule found before (of a level that did not change, or of the level
    a mirrored one mirrors), is measured instead of searching when it still wins."""
    cmd = [binary, "--headless", *target, "--solve"]
    if known:
        cmd += ["--hold", ",".join(str(h) for h in known)]
    if dt != Fraction(1, 60):
        cmd += ["--dt", repr(float(dt))]
    done = subprocess.run(cmd, capture_output=True, text=True, check=False)
    lines = [l for l in done.stdout.splitlines() if l.startswith("{")]
    if not lines:
        sys.stderr.write(done.stderr)
        return {"won": False, "runs": 0, "note": "the solver printed no report"}
    return json.loads(lines[-1])


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("binary")
    g = p.add_mutually_exclusive_group(required=True)
    g.add_argument("--level")
    g.add_argument("--scene")
    p.add_argument("--dt", default="1/60", help="frame time in seconds, e.g. 1/120")
    p.add_argument("--json", action="store_true", help="print the whole report as JSON")
    a = p.parse_args()
    target = ["--level", a.level] if a.level else ["--scene", a.scene]
    report = solve_and_measure(a.binary, target, Fraction(a.dt))
    if a.json:
        print(json.dumps(report))
    if not report["won"]:
        print("no winning schedule found", file=sys.stderr)
        return 1
    if not a.json:
        print(report["schedule"])
        for r in report["route"]:
            print(f"  frame {r['frame']}: leaves {r['wall']}, window {r['window']} frames", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
