#!/usr/bin/env python3
"""Finds the easiest winning --hold schedule of a level by searching take-off frames with the
headless program, and measures how forgiving each of its jumps is.

    tools/solve_level.py build/release/src/app/innerline --level 1
    tools/solve_level.py build/release/src/app/innerline --scene assets/levels/level02.json --dt 1/120
    tools/solve_level.py build/release/src/app/innerline --level 7 --json

Each take-off is a one-frame press of Space. The program is deterministic, so the search replays
the level from its start for every candidate. From the frame the ball lands on a wall (or
starts), every frame on that wall is a candidate take-off; consecutive candidates that land on
the same next wall (or win) form an interval, and the search goes on from the middle of each,
widest first. The route it keeps maximises its narrowest interval (then has the fewest jumps).

Then each jump of that route is measured: its window is the run of consecutive take-off frames
around it that still win when the player makes every later jump either at the same frame as
before or at the same spot of its wall. Each jump is moved to the middle of its window before the
next one is measured, so the printed schedule is the most forgiving way through.

Prints the schedule as --hold ranges; with --json one JSON object with the route (per jump: the
frame, the wall it leaves, its window) and the narrowest window."""
import argparse
import json
import subprocess
import sys
from fractions import Fraction

# Seconds a candidate run goes on after its take-off: a flight across the level, bounces
# included. Seconds a run goes on after a landing: the longest run along a wall (a loop stops
# here).
FLIGHT_SECONDS = 4.0
WALL_SECONDS = 6.0
# Node expansions the search may spend on improving a route once it has one, and in all.
EXTRA_EXPANSIONS = 30
MAX_EXPANSIONS = 60
# A window is measured up to this many seconds of take-off frames either side of its jump; a
# wider one is reported at that size, which is forgiving beyond what the curve needs.
WINDOW_SIDE_SECONDS = 0.4


class Run:
    """One run of the program: the ball's state per frame up to the first outcome."""

    def __init__(self, frames, outcome, outcome_frame):
        self.frames = frames  # frame -> (wall or None, wallPosition or None, x, y)
        self.outcome = outcome  # "win", "dead" or "running"
        self.outcome_frame = outcome_frame

    def wall(self, frame):
        s = self.frames.get(frame)
        return s[0] if s else None

    def landing_after(self, frame):
        """(frame, wall, wallPosition) of the first frame after `frame` on a wall, or None."""
        for g in range(frame + 1, self.last() + 1):
            s = self.frames.get(g)
            if s and s[0] is not None:
                return g, s[0], s[1]
        return None

    def last(self):
        return max(self.frames) if self.frames else 0


class Level:
    """The program and the level it runs, at one frame time."""

    def __init__(self, binary, target, dt):
        self.binary = binary
        self.target = target
        self.dt = dt  # a Fraction of a second
        self.runs = 0

    def frames_for(self, seconds):
        return int(round(seconds / float(self.dt)))

    def run(self, holds, frames):
        cmd = [self.binary, "--headless", *self.target, "--trace", "-", "--events", "-"]
        if self.dt != Fraction(1, 60):
            cmd += ["--dt", repr(float(self.dt))]
        if holds:
            cmd += ["--hold", ",".join(str(h) for h in holds)]
        cmd += ["--frames", str(frames)]
        self.runs += 1
        out = subprocess.run(cmd, capture_output=True, text=True, check=False).stdout
        states, outcome, outcome_frame = {}, "running", None
        # An outcome event comes before the trace line of its frame; the run ends there (with
        # --frames a win goes on into the next level).
        for line in out.splitlines():
            if line.startswith('{"frame"'):
                t = json.loads(line)
                states[t["frame"]] = (t["wall"], t["wallPosition"], t["x"], t["y"])
                if outcome != "running":
                    outcome_frame = t["frame"]
                    break
            elif line.startswith('{"event":"level_'):
                event = json.loads(line)["event"]
                if event in ("level_complete", "level_fail") and outcome == "running":
                    outcome = "win" if event == "level_complete" else "dead"
        return Run(states, outcome, outcome_frame)

    def wins(self, holds):
        """Whether the schedule wins with every press a take-off from the wall the ball was on
        (not a press in flight, refused, or one that lands and leaves in the same frame)."""
        last = holds[-1] if holds else 0
        r = self.run(holds, last + self.frames_for(FLIGHT_SECONDS + 2 * WALL_SECONDS))
        if r.outcome != "win":
            return False
        return all(r.wall(h - 1) is not None and r.wall(h) is None for h in holds)


class Solver:
    def __init__(self, level, stride):
        self.level = level
        self.stride = stride
        self.memo = {}
        self.expansions = 0
        self.budget = None  # expansions left once a route is known

    def wall_frames(self, base, land, wall):
        """The frames of one uninterrupted run on `wall` from `land`."""
        frames = []
        g = land + 1  # a take-off needs a frame on the wall before it
        start, wrapped, prev = base.frames[land][1], False, base.frames[land][1]
        while base.wall(g) == wall and not (base.outcome != "running" and g >= base.outcome_frame):
            pos = base.frames[g][1]
            # Round a loop once: after a whole lap every take-off repeats an earlier one.
            wrapped = wrapped or pos < prev
            if wrapped and pos >= start:
                break
            prev = pos
            frames.append(g)
            g += 1
        return frames

    def classify(self, holds, f):
        """What a take-off at frame f after `holds` leads to: ("win",), ("land", wall, frame,
        position), or None (no take-off, or death)."""
        r = self.level.run(holds + [f], f + self.level.frames_for(FLIGHT_SECONDS))
        if r.wall(f) is not None and r.outcome != "win":
            return None  # the press was refused (first-jump distance) or came too late
        landing = r.landing_after(f)
        if r.outcome == "win" and (landing is None or r.outcome_frame <= landing[0]):
            return ("win",)
        if landing is None or (r.outcome == "dead" and r.outcome_frame <= landing[0]):
            return None
        return ("land", landing[1], landing[0], landing[2], r.frames[landing[0]][3])

    def search(self, holds, land, wall, position, path=()):
        """Best (score, jumps) from a landing: score is the narrowest interval on the way, jumps
        the take-off frames as offsets from `land`. None when no way wins."""
        key = (wall, round(position, 3) if position is not None else None)
        if key in self.memo:
            return self.memo[key]
        self.memo[key] = None  # a cycle through the same state does not win
        if (self.budget is not None and self.budget <= 0) or self.expansions >= MAX_EXPANSIONS:
            del self.memo[key]
            return None
        if self.budget is not None:
            self.budget -= 1
        self.expansions += 1
        base = self.level.run(holds, land + self.level.frames_for(WALL_SECONDS))
        frames = self.wall_frames(base, land, wall)
        if base.outcome == "win" and (not frames or base.outcome_frame <= frames[-1] + 1):
            self.memo[key] = (float("inf"), [])
            return self.memo[key]
        # While the ball waits out its start delay it does not move, and a press is refused.
        moving = [f for f in frames if base.frames[f][1] != base.frames[f - 1][1]]
        candidates = [(f, self.classify(holds, f)) for f in moving[:: self.stride]]
        intervals = []
        for f, c in candidates:
            k = None if c is None else (c[0] if c[0] == "win" else c[1])
            if intervals and intervals[-1][0] == k and f - intervals[-1][1][-1][0] == self.stride:
                intervals[-1][1].append((f, c))
            else:
                intervals.append((k, [(f, c)]))
        # A route never comes back to a wall it has left (two loops would trade the ball for
        # ever, each lap a new state).
        path = path + (wall,)
        intervals = [iv for iv in intervals if iv[0] is not None and iv[0] not in path]
        # The widest first (the easiest way on), a win or the highest landing among equals; an
        # interval no wider than the best route so far cannot improve it.
        def order(iv):
            c = iv[1][len(iv[1]) // 2][1]
            return (-len(iv[1]), c[0] != "win", -(c[4] if c[0] == "land" else 0))
        intervals.sort(key=order)
        best = None
        for k, members in intervals:
            width = len(members) * self.stride
            if best is not None and width <= best[0]:
                continue
            n = len(members)
            for pick in dict.fromkeys([n // 2, n // 4, (3 * n) // 4, 0, n - 1]):
                f, c = members[pick]
                if c[0] == "win":
                    found = (width, [f - land])
                else:
                    child = self.search(holds + [f], c[2], c[1], c[3], path)
                    if child is None:
                        continue
                    found = (min(width, child[0]), [f - land] + [f - land + (c[2] - f) + o for o in child[1]])
                if best is None or found[0] > best[0] or (found[0] == best[0] and len(found[1]) < len(best[1])):
                    best = found
                if self.budget is None:
                    self.budget = EXTRA_EXPANSIONS
                break
        self.memo[key] = best
        return best

    def solve(self):
        start = self.level.run([], 2)
        wall = start.wall(1)
        found = self.search([], 1, wall, start.frames[1][1] if wall else None)
        if found is None:
            return None
        return [1 + o for o in found[1]]


def spots(level, holds):
    """For each take-off of a winning schedule: (wall, laps, wallPosition) of the ball where it
    leaves, laps counting how often a loop wrapped since the landing."""
    r = level.run(holds, holds[-1] + 2)
    result = []
    for f in holds:
        # The last frame on the wall before the take-off, and the landing that began that run.
        g = f - 1
        wall = r.wall(g)
        laps, prev = 0, None
        h = g
        while r.wall(h) == wall and h >= 1:
            pos = r.frames[h][1]
            if prev is not None and pos > prev:
                laps += 1
            prev = pos
            h -= 1
        result.append((wall, laps, r.frames[g][1] if wall else None))
    return result


def take_at_spot(r, landing, wall, pos):
    """The frame of a take-off from `wall` at wall position `pos` after `landing`: the first
    frame whose move passes that position (on a loop, after riding round if the landing was past
    it), or the first frame after the landing when a wall that is not a loop was met past it.
    None when the ball leaves the wall first."""
    g, prev = landing[0], landing[2]
    while r.wall(g + 1) == wall:
        cur = r.frames[g + 1][1]
        if prev < pos <= cur or (cur < prev and (pos <= cur or pos > prev)):
            return g + 2  # frame g + 1 is the first at the spot; the take-off follows it
        prev = cur
        g += 1
    return landing[0] + 1 if landing[2] >= pos and r.wall(landing[0] + 1) == wall else None


def same_spot_schedule(level, holds, i, route_spots):
    """`holds` up to jump i, then every later jump at the same spot of its wall as on the route."""
    schedule = holds[: i + 1]
    for j in range(i + 1, len(holds)):
        wall, _, pos = route_spots[j]
        r = level.run(schedule, schedule[-1] + level.frames_for(FLIGHT_SECONDS + WALL_SECONDS))
        landing = r.landing_after(schedule[-1])
        if landing is None or landing[1] != wall or (r.outcome != "running" and r.outcome_frame <= landing[0]):
            return None
        take = take_at_spot(r, landing, wall, pos)
        if take is None:
            return None
        schedule.append(take)
    return schedule


def same_spot_wins(level, holds, i, f, route_spots):
    """Whether taking off at frame f for jump i (earlier jumps as in `holds`) still wins when
    every later jump leaves its wall at the same spot as on the route, the next one within a
    frame of it (on a loop a frame turns the jump by a few degrees; a player corrects that)."""
    schedule = same_spot_schedule(level, holds[:i] + [f] + holds[i + 1 :], i, route_spots)
    if schedule is None:
        return False
    if level.wins(schedule):
        return True
    for shift in (-1, 1):
        if i + 1 < len(schedule):
            moved = schedule[: i + 1] + [schedule[i + 1] + shift] + holds[i + 2 :]
            retimed = same_spot_schedule(level, moved, i + 1, route_spots)
            if retimed is not None and level.wins(retimed):
                return True
    return False


def wins_with(level, holds, i, f, route_spots):
    trial = holds[:i] + [f] + holds[i + 1 :]
    if all(a < b for a, b in zip(trial, trial[1:])) and level.wins(trial):
        return True
    return same_spot_wins(level, holds, i, f, route_spots)


def retime_after(level, holds, i, route_spots):
    """The schedule with jumps after i moved to the same spots of their walls, if it wins."""
    schedule = same_spot_schedule(level, holds, i, route_spots)
    return schedule if schedule is not None and level.wins(schedule) else None


def measure(level, holds, passes=2):
    """Windows of each jump, centring each jump in its window in turn; a second pass measures
    again with every later jump already centred. Returns the centred schedule and
    [{frame, wall, window}]."""
    holds = list(holds)
    for _ in range(passes):
        route = []
        for i in range(len(holds)):
            route_spots = spots(level, holds)
            lo = hi = holds[i]
            side = level.frames_for(WINDOW_SIDE_SECONDS)
            while lo > holds[i] - side and (i == 0 or lo - 1 > holds[i - 1]) and wins_with(level, holds, i, lo - 1, route_spots):
                lo -= 1
            while hi < holds[i] + side and wins_with(level, holds, i, hi + 1, route_spots):
                hi += 1
            centre = (lo + hi) // 2
            if centre != holds[i]:
                moved = holds[:i] + [centre] + holds[i + 1 :]
                if not (all(a < b for a, b in zip(moved, moved[1:])) and level.wins(moved)):
                    moved = retime_after(level, moved, i, route_spots)
                if moved:
                    holds = moved
            route.append({"frame": holds[i], "wall": route_spots[i][0], "window": hi - lo + 1})
    for i, r in enumerate(route):
        r["frame"] = holds[i]
    return holds, route


def solve_and_measure(binary, target, dt, stride=None, known=None):
    """The report of one level; `known`, a schedule found before (e.g. of a level that did not
    change, or of its mirror image), is measured instead of searching when it still wins."""
    level = Level(binary, target, dt)
    if stride is None:
        stride = max(1, int(round(Fraction(1, 60) / dt)))
    solver = Solver(level, stride)
    holds = known if known and level.wins(known) else solver.solve()
    if holds is None:
        return {"won": False, "runs": level.runs}
    if not level.wins(holds):
        return {"won": False, "runs": level.runs, "note": "the found route does not replay"}
    holds, route = measure(level, holds)
    return {
        "won": level.wins(holds),
        "schedule": ",".join(str(h) for h in holds),
        "jumps": len(holds),
        "route": route,
        "narrowest": min((r["window"] for r in route), default=None),
        "runs": level.runs,
    }


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("binary")
    g = p.add_mutually_exclusive_group(required=True)
    g.add_argument("--level")
    g.add_argument("--scene")
    p.add_argument("--dt", default="1/60", help="frame time in seconds, e.g. 1/120")
    p.add_argument("--stride", type=int, help="search every Nth take-off frame (default: one per 1/60 s)")
    p.add_argument("--json", action="store_true", help="print the whole report as JSON")
    a = p.parse_args()
    target = ["--level", a.level] if a.level else ["--scene", a.scene]
    report = solve_and_measure(a.binary, target, Fraction(a.dt), a.stride)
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
