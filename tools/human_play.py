#!/usr/bin/env python3
"""Plays levels as a reacting human would and reports the win rate per attempt.

    tools/human_play.py build/release/src/app/innerline                 # every level
    tools/human_play.py build/release/src/app/innerline --levels 4,5 --sd-ms 15 --tap-ms 80
    tools/human_play.py build/release/src/app/innerline --json
    tools/human_play.py build/release/src/app/innerline --chapter 3 --verify --sample 5

The player knows the winning route of each level (its schedule in assets/levels/replays.json)
as places, not as frames: where on which wall each jump takes off. After every landing they
watch the ball and press when it reaches the take-off spot of that wall, with a Gaussian timing
error (--sd-ms) and a finger that stays down for --tap-ms, so a landing during the tap launches
the ball again as it would under a real finger. A press early enough to come before the landing
is held into it, as a finger would be. When the ball lands on a wall the route does not leave
from, the player has no plan and does not press: the run goes on to its end.

Each attempt is played on the real headless program, jump by jump (a run from the start for
every press, shared between attempts that pressed alike). Attempts draw their errors from a
generator seeded by --seed, the level's hash and the attempt's number, so a result does not
depend on the order the levels run in or how many run at once.

tools/level_report.py records every attempt's outcome at the defaults (tests/gameplay/
human_model.json). --verify checks the designed curve on that record and plays a sample of its
attempts again (--sample per level, spread over them): each must end as recorded, so a change to
the game or a level that changes how players fare shows up without playing every attempt."""
import argparse
import json
import os
import random
import re
import subprocess
import sys
from multiprocessing import Pool

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")

# The defaults the curve of docs/levels.md is designed on.
SEED = 2026
ATTEMPTS = 100
SD_MS = 25.0
TAP_MS = 100.0
# Frames a run goes on after a press to see the flight and the next wall, and after the last
# plan to see the end (a loop the ball never leaves counts as a loss).
LOOK_AHEAD = 360
LONG_LOOK_AHEAD = 1500
FINISH = 1500


_TRACE = re.compile(r'^\{"frame":(\d+),.*"wall":(null|"(?:[^"\\]|\\.)*"),"wallPosition":([^,}]*)\}$')


def _trace_fields(line):
    """frame, wall (None in flight) and wallPosition of a --trace line, read without a full JSON
    parse (the runs print thousands of them)."""
    m = _TRACE.match(line)
    if not m:
        t = json.loads(line)
        return t["frame"], t["wall"], t["wallPosition"]
    wall = None if m.group(2) == "null" else json.loads(m.group(2))
    position = None if m.group(3) == "null" else float(m.group(3))
    return int(m.group(1)), wall, position


class Program:
    """The headless program on one level at 60 Hz; runs are kept by their schedule."""

    def __init__(self, binary, level):
        self.binary = binary
        self.level = level
        self.cache = {}
        self.runs = 0

    def run(self, taps, frames):
        key = (tuple(taps), frames)
        if key in self.cache:
            return self.cache[key]
        cmd = [self.binary, "--headless", "--level", str(self.level), "--trace", "-", "--events", "-",
               "--frames", str(frames)]
        if taps:
            cmd += ["--hold", ",".join("%d-%d" % t for t in taps)]
        out = subprocess.run(cmd, capture_output=True, text=True, check=False).stdout
        self.runs += 1
        walls, positions, outcome, outcome_frame = {}, {}, None, None
        for line in out.splitlines():
            if line.startswith('{"frame"'):
                frame, wall, position = _trace_fields(line)
                walls[frame] = wall
                positions[frame] = position
                if outcome is not None:
                    outcome_frame = frame
                    break
            elif line.startswith('{"event":"level_'):
                event = json.loads(line)["event"]
                if event in ("level_complete", "level_fail") and outcome is None:
                    outcome = "win" if event == "level_complete" else "dead"
        result = (walls, positions, outcome, outcome_frame)
        self.cache[key] = result
        return result


def route_spots(program, schedule):
    """(wall, wallPosition) where each jump of the winning schedule takes off: the ball's place on
    the frame before its press."""
    walls, positions, _, _ = program.run([(h, h) for h in schedule], schedule[-1] + 2)
    return [(walls.get(h - 1), positions.get(h - 1)) for h in schedule]


def landing_after(walls, frame, last):
    """The first frame after `frame` on which the ball is on a wall after a frame in flight."""
    flying = False
    for g in range(frame, last + 1):
        w = walls.get(g)
        if w is None:
            flying = True
        elif flying:
            return g
    return None


def spot_frame(walls, positions, landing, wall, pos):
    """The frame of the press at wall position `pos` after the ball landed on `wall` at frame
    `landing`: the press follows the first frame that passes the spot (on a loop, round again if
    the landing was past it). None when the ball leaves the wall first."""
    g = landing
    prev = positions[landing]
    while walls.get(g + 1) == wall:
        cur = positions[g + 1]
        if prev < pos <= cur or (cur < prev and (pos <= cur or pos > prev)):
            return g + 2
        prev = cur
        g += 1
    # Landed past the spot of a wall that does not wrap: as soon as possible.
    return landing + 1 if positions[landing] >= pos and walls.get(landing + 1) == wall else None


def attempt(program, spots, rng, sd_frames, tap_frames):
    """One attempt: 'win' or 'dead' (a loss without death, e.g. riding a loop for ever, counts as
    'dead')."""
    taps = []
    landing, i = 1, 0
    while True:
        walls, positions, outcome, outcome_frame = program.run(taps, (taps[-1][1] if taps else 0) + LOOK_AHEAD)
        if taps:
            landing = landing_after(walls, taps[-1][0], max(walls))
            if outcome is not None and (landing is None or outcome_frame <= landing):
                return outcome
            if landing is None:
                return "dead"
            # The next jump of the route from this wall; none: no plan, watch the run end.
            here = walls[landing]
            nxt = next((j for j in range(i, len(spots)) if spots[j][0] == here), None)
            if nxt is None:
                walls, positions, outcome, _ = program.run(taps, landing + FINISH)
                return outcome or "dead"
            i = nxt
        wall, pos = spots[i]
        aim = spot_frame(walls, positions, landing, wall, pos)
        if aim is None and walls.get(max(walls)) == wall and outcome is None:
            walls, positions, outcome, _ = program.run(taps, landing + LONG_LOOK_AHEAD)
            aim = spot_frame(walls, positions, landing, wall, pos)
        if aim is None:
            walls, positions, outcome, _ = program.run(taps, landing + FINISH)
            return outcome or "dead"
        press = aim + int(round(rng.gauss(0.0, sd_frames)))
        # A press cannot come before the previous tap ended (the finger is still down).
        press = max(press, (taps[-1][1] + 1) if taps else 1)
        taps.append((press, press + tap_frames - 1))
        i += 1


# Attempts one worker plays in a row (they share the runs they have in common).
CHUNK = 20


def play_attempts(args):
    """(level number, {attempt: "1" won or "0" lost}) for the given attempts of one level."""
    binary, number, level_hash, schedule, which, seed, sd_ms, tap_ms = args
    program = Program(binary, number)
    spots = route_spots(program, schedule)
    sd_frames = sd_ms / 1000.0 * 60.0
    tap_frames = max(1, int(round(tap_ms / 1000.0 * 60.0)))
    out = {}
    for k in which:
        rng = random.Random("%d:%s:%d" % (seed, level_hash, k))
        out[k] = "1" if attempt(program, spots, rng, sd_frames, tap_frames) == "win" else "0"
    return number, out


def level_list():
    with open(os.path.join(ASSETS, "build.json")) as f:
        scenes = json.load(f)["scenes"][1:-1]
    hashes = []
    for s in scenes:
        with open(os.path.join(ASSETS, s)) as f:
            scene = json.load(f)
        level = next(c for o in scene["objects"] for c in o.get("components", []) if c.get("type") == "Level")
        hashes.append(level["m_Hash"])
    return hashes


def load_replays():
    with open(os.path.join(ASSETS, "levels", "replays.json")) as f:
        return json.load(f)


def play(binary, numbers=None, attempts=None, seed=SEED, sd_ms=SD_MS, tap_ms=TAP_MS, jobs=8,
         replays=None):
    """{level number: outcomes}, outcomes a string with "1" for each attempt won and "0" for
    each lost, in the order of `attempts` (default: all ATTEMPTS), for the levels of the build
    with a replay (those of assets/levels/replays.json unless given)."""
    hashes = level_list()
    replays = replays if replays is not None else load_replays()
    attempts = list(range(ATTEMPTS)) if attempts is None else list(attempts)
    numbers = numbers or list(range(1, len(hashes) + 1))
    work = [(os.path.abspath(binary), n, hashes[n - 1], [int(h) for h in replays[str(n)].split(",")],
             attempts[i : i + CHUNK], seed, sd_ms, tap_ms)
            for n in numbers if str(n) in replays for i in range(0, len(attempts), CHUNK)]
    # The longest levels first, so the last worker does not start a long one alone.
    work.sort(key=lambda w: -len(w[3]) * w[3][-1])
    results = {}
    with Pool(max(1, jobs)) as pool:
        for number, out in pool.imap_unordered(play_attempts, work):
            results.setdefault(number, {}).update(out)
    return {n: "".join(r[k] for k in attempts) for n, r in results.items()}


def win_rates(binary, numbers=None, attempts=ATTEMPTS, seed=SEED, sd_ms=SD_MS, tap_ms=TAP_MS, jobs=8,
              replays=None):
    """{level number: wins / attempts}."""
    played = play(binary, numbers, range(attempts), seed, sd_ms, tap_ms, jobs, replays)
    return {n: rate(o) for n, o in played.items()}


def rate(outcomes):
    return outcomes.count("1") / len(outcomes)


# The record of every attempt at the defaults, written by tools/level_report.py; CI plays a
# sample of it again (--verify) and checks the curve on it.
RECORD = os.path.join(ROOT, "tests", "gameplay", "human_model.json")


def write_record(outcomes, replays, path=RECORD):
    levels = {str(n): {"schedule": replays[str(n)], "outcomes": outcomes[n]} for n in sorted(outcomes)}
    with open(path, "w") as f:
        f.write('{"seed": %d, "sd_ms": %g, "tap_ms": %g, "attempts": %d, "levels": {\n' % (
            SEED, SD_MS, TAP_MS, ATTEMPTS))
        f.write(",\n".join('  "%s": %s' % (k, json.dumps(v)) for k, v in levels.items()))
        f.write("\n}}\n")


def verify(binary, record_path, numbers, sample, jobs):
    """What is wrong with the record for these levels: a schedule that is not the build's
    replay, an attempt of the sample that now ends otherwise than recorded, a break of the
    curve on the recorded rates. Plays `sample` attempts of each level, spread over them."""
    with open(record_path) as f:
        record = json.load(f)
    faults = []
    if (record["seed"], record["sd_ms"], record["tap_ms"]) != (SEED, SD_MS, TAP_MS):
        faults.append("%s was made with other settings of the model" % record_path)
    replays = load_replays()
    count = len(level_list())
    missing = [n for n in range(1, count + 1) if str(n) not in record["levels"]]
    if missing:
        faults.append("no record of level(s) %s" % ", ".join(map(str, missing)))
    stale = [n for n in numbers if str(n) in record["levels"] and record["levels"][str(n)]["schedule"] != replays.get(str(n))]
    for n in stale:
        faults.append("level %d: the record is of another schedule than assets/levels/replays.json" % n)
    rates = {int(k): rate(v["outcomes"]) for k, v in record["levels"].items()}
    # The rules where they concern these levels (a chapter's start compares with the level
    # before it).
    near = set(numbers) | {min(numbers) - 1}
    faults += curve_faults({n: r for n, r in rates.items() if n in near}, chapters(), count)
    attempts = record["attempts"]
    step = max(1, attempts // max(1, sample))
    which = list(range(0, attempts, step))[:sample]
    todo = [n for n in numbers if str(n) in record["levels"] and n not in stale]
    played = play(binary, todo, which, jobs=jobs)
    for n in todo:
        want = "".join(record["levels"][str(n)]["outcomes"][k] for k in which)
        got = played.get(n, "")
        for k, w, g in zip(which, want, got):
            if w != g:
                faults.append("level %d: attempt %d %s, recorded as %s" % (
                    n, k, "won" if g == "1" else "lost", "won" if w == "1" else "lost"))
    return faults


def chapters():
    """The first level number of each chapter, from the game's settings."""
    with open(os.path.join(ASSETS, "resources", "Game.json")) as f:
        return json.load(f).get("m_ChapterFirstLevels", [1])


# The curve the levels are designed to: the first levels nearly always won, none below the
# floor, each chapter ending with its hardest level and the next starting easier than that.
FIRST_LEVELS, FIRST_RATE, LOWEST_RATE = 5, 0.95, 0.40


def curve_faults(rates, starts, count):
    """What breaks the curve among the levels in `rates` ({number: rate}); a rule is checked
    where the levels it compares were played."""
    faults = []
    for n, r in sorted(rates.items()):
        if n <= FIRST_LEVELS and r < FIRST_RATE:
            faults.append("level %d: %.0f %% of attempts won, below %d %%" % (n, 100 * r, 100 * FIRST_RATE))
        if r < LOWEST_RATE:
            faults.append("level %d: %.0f %% of attempts won, below %d %%" % (n, 100 * r, 100 * LOWEST_RATE))
    bounds = list(starts) + [count + 1]
    for c in range(len(starts)):
        members = [n for n in range(bounds[c], bounds[c + 1]) if n in rates]
        last = bounds[c + 1] - 1
        if last in rates:
            for n in members[:-1]:
                if rates[n] < rates[last]:
                    faults.append("chapter %d ends with level %d (%.0f %%), but level %d is harder (%.0f %%)" % (
                        c + 1, last, 100 * rates[last], n, 100 * rates[n]))
        first, before = bounds[c], bounds[c] - 1
        if c > 0 and first in rates and before in rates and not rates[first] > rates[before]:
            faults.append("chapter %d starts with level %d (%.0f %%), not easier than level %d before it (%.0f %%)" % (
                c + 1, first, 100 * rates[first], before, 100 * rates[before]))
    return faults


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("binary")
    p.add_argument("--levels", help="comma-separated level numbers (default: all)")
    p.add_argument("--attempts", type=int, default=ATTEMPTS)
    p.add_argument("--seed", type=int, default=SEED)
    p.add_argument("--sd-ms", type=float, default=SD_MS, help="timing error, standard deviation")
    p.add_argument("--tap-ms", type=float, default=TAP_MS, help="how long the finger stays down")
    p.add_argument("--jobs", type=int, default=8, help="levels played at once")
    p.add_argument("--json", action="store_true", help="print {level: win rate} as JSON")
    p.add_argument("--chapter", type=int, help="the levels of one chapter and the last level before it")
    p.add_argument("--check", action="store_true", help="exit 1 when the win rates break the designed curve")
    p.add_argument("--verify", metavar="RECORD", nargs="?", const=RECORD,
                   help="replay a sample of the recorded attempts and check the curve on the record")
    p.add_argument("--sample", type=int, default=5, help="attempts per level --verify plays")
    a = p.parse_args()
    numbers = [int(n) for n in a.levels.split(",")] if a.levels else None
    starts, count = chapters(), len(level_list())
    if a.chapter:
        bounds = starts + [count + 1]
        numbers = list(range(bounds[a.chapter - 1], bounds[a.chapter]))
        if a.check:  # the rules compare a chapter's start with the level before it
            numbers = [bounds[a.chapter - 1] - 1] * (a.chapter > 1) + numbers
    if a.verify:
        faults = verify(a.binary, a.verify, numbers or list(range(1, count + 1)), a.sample, a.jobs)
        for f in faults:
            print(f, file=sys.stderr)
        print("%s: %s" % (a.verify, "as recorded" if not faults else "%d fault(s)" % len(faults)))
        return 1 if faults else 0
    rates = win_rates(a.binary, numbers, a.attempts, a.seed, a.sd_ms, a.tap_ms, a.jobs)
    if a.json:
        print(json.dumps({str(k): rates[k] for k in sorted(rates)}))
    else:
        for k in sorted(rates):
            print("%3d  %5.1f %%" % (k, 100 * rates[k]))
    if a.check:
        faults = curve_faults(rates, starts, count)
        for f in faults:
            print(f, file=sys.stderr)
        return 1 if faults else 0
    return 0


if __name__ == "__main__":
    sys.exit(main())
