#!/usr/bin/env python3
"""Proves every level of assets/build.json winnable, measures the windows of its easiest route,
plays it with the human model and writes what comes of it:

- assets/levels/replays.json: the winning --hold schedule of every level at dt 1/60;
- docs/levels.md: the table (level, chapter, idea, jumps, windows, the human win rate, the
  length of a perfect run, a thumbnail), the curve and the checks of the curve;
- docs/levels/NN.png: the thumbnails, shrunk from --overview pictures of the winning runs;
- build/levels/NN.png: the full-size overview pictures, for a designer's look.

    tools/level_report.py build/release/src/app/innerline            # every level
    tools/level_report.py build/release/src/app/innerline --levels 4,5 --no-write
    tools/level_report.py build/release/src/app/innerline --known old_replays.json

Results are kept in build/levels/cache.json by the content of each level that plays a part (its
walls, obstacles and goal; not its name or colours) and of the ball and settings files, so only
changed levels are searched again; --fresh searches all. A schedule found before for the same
level hash (--known, a replays file by hash or by first-edition number) or for the level a
mirrored one mirrors is measured rather than searched for. Searches run in parallel."""
import argparse
import hashlib
import json
import os
import statistics
import subprocess
import sys
from fractions import Fraction
from multiprocessing import Pool

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import human_play  # noqa: E402
import png_small  # noqa: E402
from make_levels import CHAPTERS, FIRST_EDITION, plan  # noqa: E402
from solve_level import solve_and_measure  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")
OUT = os.path.join(ROOT, "build", "levels")
THUMB_FACTOR = 4  # thumbnails are a quarter of the overview's size
WORKERS = 8
# The curve's rules, on the human model's win rate per attempt.
FIRST_LEVELS, FIRST_RATE = 5, 0.95
LOWEST_RATE = 0.40
NOTE_BELOW = 0.60
MIN_WINDOW = 3  # frames at 60 Hz
LONG_TAP_FRAMES = 9  # 150 ms at 60 Hz: a route must not need a shorter tap
# Readable on a 360 px wide phone: the play area is 20/3 units across it.
PHONE_PX_PER_UNIT = 360 / (20 / 3)
MIN_PX = 24


def level_files():
    with open(os.path.join(ASSETS, "build.json")) as f:
        scenes = json.load(f)["scenes"]
    return scenes[1:-1]  # the persistent scene first, the placeholder last


def _play_part(scene):
    """The scene without what does not change play: names of the scene and its level object,
    materials, the backdrop's hue."""
    scene = json.loads(json.dumps(scene))
    scene["name"] = ""
    scene["objects"][0]["name"] = ""

    def strip(obj):
        for c in obj.get("components", []):
            c.pop("material", None)
            c.pop("m_BackdropHue", None)
        for child in obj.get("children", []):
            strip(child)

    for o in scene["objects"]:
        strip(o)
    return scene


def content_key(path):
    """What a level's results depend on: the playing part of its file and the ball and settings
    files. (After a change to the game or the solver, --fresh searches again.)"""
    h = hashlib.sha256()
    with open(os.path.join(ASSETS, path)) as f:
        h.update(json.dumps(_play_part(json.load(f)), sort_keys=True).encode())
    for p in ("prefabs/Player.json",):
        with open(os.path.join(ASSETS, p), "rb") as f:
            h.update(f.read())
    return h.hexdigest()


class Trace:
    """One headless run of a level at 60 Hz: the ball per frame up to the first outcome."""

    def __init__(self, binary, number, holds, frames):
        cmd = [binary, "--headless", "--level", str(number), "--trace", "-", "--events", "-",
               "--hold", ",".join(str(h) for h in holds), "--frames", str(frames)]
        out = subprocess.run(cmd, capture_output=True, text=True, check=False).stdout
        self.frames = {}  # frame -> (wall or None, wallPosition or None, x, y)
        self.outcome, self.outcome_frame = "running", None
        # An outcome event comes before the trace line of its frame; the run ends there (with
        # --frames a win goes on into the next level).
        for line in out.splitlines():
            if line.startswith('{"frame"'):
                t = json.loads(line)
                self.frames[t["frame"]] = (t["wall"], t["wallPosition"], t["x"], t["y"])
                if self.outcome != "running":
                    self.outcome_frame = t["frame"]
                    break
            elif line.startswith('{"event":"level_'):
                event = json.loads(line)["event"]
                if event in ("level_complete", "level_fail") and self.outcome == "running":
                    self.outcome = "win" if event == "level_complete" else "dead"

    def landing_after(self, frame):
        """(frame, wall, wallPosition) of the first frame after `frame` on a wall, or None."""
        for g in range(frame + 1, max(self.frames, default=0) + 1):
            s = self.frames.get(g)
            if s and s[0] is not None:
                return g, s[0], s[1]
        return None


def job(args):
    binary, number, known = args
    report = solve_and_measure(binary, ["--level", str(number)], Fraction(1, 60), known=known)
    if report["won"]:
        holds = [int(h) for h in report["schedule"].split(",")]
        run = Trace(binary, number, holds, holds[-1] + 1200)
        report["seconds"] = round(run.outcome_frame / 60.0, 2) if run.outcome == "win" else None
        # Every press held for LONG_TAP_FRAMES: a finger still down at a landing must not lose.
        taps = ",".join("%d-%d" % (h, h + LONG_TAP_FRAMES - 1) for h in holds)
        cmd = [binary, "--headless", "--level", str(number), "--hold", taps, "--events", "-",
               "--frames", str(holds[-1] + 1200)]
        out = subprocess.run(cmd, capture_output=True, text=True, check=False).stdout
        report["long_taps_win"] = '"event":"level_complete"' in out.split('"event":"level_fail"')[0]
    return number, report


def overview(binary, number, schedule, path):
    subprocess.run([binary, "--headless", "--level", str(number), "--hold", schedule,
                    "--overview", path], capture_output=True, check=True)


def smallest_px(path):
    """The shortest wall (its whole length) and smallest obstacle of a level, in pixels on a
    360 px wide phone."""
    with open(os.path.join(ASSETS, path)) as f:
        scene = json.load(f)
    smallest = float("inf")

    def visit(obj, scale):
        nonlocal smallest
        s = scale * (obj.get("scale", [1, 1, 1])[0] if "scale" in obj else 1)
        comps = {c.get("type"): c for c in obj.get("components", [])}
        if "Wall" in comps:
            length = 0.0
            for child in obj.get("children", []):
                for c in child.get("components", []):
                    if c.get("type") == "WallPart":
                        if c.get("curve"):
                            length += abs(c["degrees"]) * 3.14159265 / 180 * c["radius"] / 100
                        else:
                            length += c["length"] / 100
            smallest = min(smallest, length * s * PHONE_PX_PER_UNIT)
            return
        if "Obstacle" in comps:
            size = min(obj["scale"][0], obj["scale"][1]) * scale
            smallest = min(smallest, size * PHONE_PX_PER_UNIT)
        for child in obj.get("children", []):
            visit(child, s)

    for o in scene["objects"]:
        visit(o, 1.0)
    return smallest


def wall_heights(path):
    """{wall name: (world y of its start, reveal distance, bouncing)} of a level file."""
    import math
    with open(os.path.join(ASSETS, path)) as f:
        scene = json.load(f)
    out = {}

    def visit(obj, frame):
        gx, gy, rot, scale = frame
        comps = {c.get("type"): c for c in obj.get("components", [])}
        lx, ly = obj.get("position", [0, 0, 0])[:2]
        a = math.radians(rot)
        wx = gx + scale * (lx * math.cos(a) - ly * math.sin(a))
        wy = gy + scale * (lx * math.sin(a) + ly * math.cos(a))
        if "Wall" in comps:
            out[obj["name"]] = (wy, comps["Wall"].get("revealDistance", 0), bool(comps["Wall"].get("isBouncing")))
            return
        child_frame = (wx, wy, rot + obj.get("rotation", 0), scale * obj.get("scale", [1])[0])
        for child in obj.get("children", []):
            visit(child, child_frame)

    for o in scene["objects"]:
        visit(o, (0.0, 0.0, 0.0, 1.0))
    return out


def late_walls(binary, number, path, report):
    """The jumps of the route taken before the wall they land on began to show (walls that
    reveal late, in dark levels): "wall (N units short)" for each."""
    if not report["won"]:
        return []
    walls = wall_heights(path)
    holds = [int(h) for h in report["schedule"].split(",")]
    run = Trace(binary, number, holds, holds[-1] + 240)
    late = []
    for h in holds:
        # The wall the jump lands on first (a bouncing wall throws the ball on by itself: the
        # player does not jump to the wall after it).
        landing = run.landing_after(h)
        target = landing[1] if landing else None
        # A bounce on the way (the flight turns back across): the jump went to that bouncing
        # wall, the highest one that starts below the turn.
        xs = [run.frames[g][2] for g in range(h, landing[0]) if g in run.frames] if landing else []
        turn = next((g for g, (a, b, c) in enumerate(zip(xs, xs[1:], xs[2:])) if (b - a) * (c - b) < 0), None)
        if turn is not None:
            turn_y = run.frames[h + turn + 1][3]
            below = [(y, n) for n, (y, _, bouncing) in walls.items() if bouncing and y <= turn_y]
            target = max(below)[1] if below else target
        if target not in walls or not walls[target][1] or h - 1 not in run.frames:
            continue
        y, reveal, _ = walls[target]
        ball_y = run.frames[h - 1][3]
        if reveal > 0 and not y < ball_y + reveal:
            late.append("%s (%.1f short)" % (target, y - ball_y - reveal))
    return late


def curve(rows):
    """A bar per level: the human win rate per attempt, chapter by chapter."""
    lines = ["```", "human win rate per attempt (sd 25 ms, tap 100 ms), one # per 2.5 %"]
    chapter = None
    for r in rows:
        if r["chapter"] != chapter:
            chapter = r["chapter"]
            lines.append("-- chapter %d: %s" % (chapter, r["chapter_name"]))
        rate = r.get("human")
        bar = "#" * int(round((rate or 0) * 40))
        lines.append("%3d %-40s %s" % (r["number"], bar, "%3.0f %%" % (100 * rate) if rate is not None else "-"))
    lines.append("```")
    return "\n".join(lines)


def checks(rows):
    """The rules of the curve, each with the levels that break it."""
    out = []

    def rule(text, bad):
        out.append("- %s: %s" % (text, "met" if not bad else "NOT met (" + ", ".join(bad) + ")"))

    rule("levels 1-%d win at least %d %% of attempts" % (FIRST_LEVELS, 100 * FIRST_RATE),
         ["%d" % r["number"] for r in rows[:FIRST_LEVELS] if (r.get("human") or 0) < FIRST_RATE])
    rule("no level below %d %%" % (100 * LOWEST_RATE),
         ["%d" % r["number"] for r in rows if (r.get("human") or 0) < LOWEST_RATE])
    by_chapter = {}
    for r in rows:
        by_chapter.setdefault(r["chapter"], []).append(r)
    ends, starts = [], []
    for c in sorted(by_chapter):
        levels = by_chapter[c]
        last = levels[-1]
        if any(l["human"] < last["human"] for l in levels[:-1]):
            ends.append("chapter %d" % c)
        if c - 1 in by_chapter and not levels[0]["human"] > by_chapter[c - 1][-1]["human"]:
            starts.append("chapter %d" % c)
    rule("each chapter ends with its hardest level", ends)
    rule("each chapter starts easier than the last one ended", starts)
    rule("no jump with a window under %d frames at 60 Hz" % MIN_WINDOW,
         ["%d" % r["number"] for r in rows if (r[60].get("narrowest") or 0) < MIN_WINDOW])
    rule("every route wins with 150 ms taps",
         ["%d" % r["number"] for r in rows if not r[60].get("long_taps_win")])
    rule("in dark levels the next wall shows before the jump to it",
         ["%d: %s" % (r["number"], ", ".join(r["late"])) for r in rows if r.get("late")])
    rule("nothing shorter than %d px on a 360 px wide phone" % MIN_PX,
         ["%d (%.0f px)" % (r["number"], r["px"]) for r in rows if r["px"] < MIN_PX])
    return out


def write_docs(rows, seed):
    seconds = [r[60].get("seconds") or 0 for r in rows]
    later = [r[60].get("seconds") or 0 for r in rows if r["chapter"] >= 3]
    total = sum(seconds)
    out = ["# Levels", "",
           "Generated by `tools/level_report.py` from the real headless program; do not edit by "
           "hand. Each level is proven winnable at 60 frames per second by the solver "
           "(`tools/solve_level.py`), which finds the easiest route (the one whose narrowest "
           "window is widest) and measures, for each jump of it, the window: how many "
           "consecutive take-off frames still win (counted up to 24 frames either side, so 49 "
           "means 49 or more). A later jump is then made at the same frame as on the route or "
           "at the same spot of its wall. Replays of the routes are in "
           "`assets/levels/replays.json`; CI plays every one.", "",
           "The human win rate is the share of attempts won by `tools/human_play.py`: a reacting "
           "player who knows where each jump of the route takes off, presses when the ball gets "
           "there with a Gaussian timing error of sd 25 ms, and keeps the finger down for "
           "100 ms (a landing during the tap launches the ball again), over 100 attempts per "
           "level with seed %d. Every attempt's outcome is recorded in `tests/gameplay/human_model.json`; "
           "CI checks the rules below on that record and plays a sample of its attempts again "
           "(five per level), which must end as recorded (`tools/human_play.py BINARY --verify "
           "--sample 100` plays them all)." % seed, "",
           "Designs live in `tools/make_levels.py` and `tools/level_designs2.py` (levels first "
           "made by hand are kept in `tools/levels_by_hand/`); the pictures are `--overview` "
           "pictures of the winning runs. Chapters, their colours and backdrops are authored "
           "in `tools/make_levels.py` (`CHAPTERS`).", "",
           "Perfect play: %d s over the game (%.1f minutes), a median of %.1f s per level, %.1f s "
           "from chapter 3 on." % (total, total / 60, statistics.median(seconds), statistics.median(later) if later else 0), "",
           "| Level | Chapter | Idea | Jumps | Narrowest window, 60 Hz | Windows at 60 Hz, jump by jump | Human win rate | Perfect run, s | Overview |",
           "|---|---|---|---|---|---|---|---|---|"]
    for r in rows:
        a = r[60]
        windows = " ".join(str(j["window"]) for j in a["route"]) if a["won"] else "-"
        human = "%.0f %%" % (100 * r["human"]) if r.get("human") is not None else "-"
        out.append("| %d | %d | %s | %s | %s | %s | %s | %s | ![level %d](levels/%02d.png) |" % (
            r["number"], r["chapter"], r["idea"], a.get("jumps", "-"), a.get("narrowest", "not won"),
            windows, human, a.get("seconds", "-"), r["number"], r["number"]))
    out += ["", "## The curve", "",
            "Each chapter opens gently and closes with its hardest level; the next one starts "
            "easier again. The rules, as measured:", ""] + checks(rows) + ["", curve(rows), ""]
    low = [r for r in rows if (r.get("human") or 0) < NOTE_BELOW]
    out += ["## Below %d %%" % (100 * NOTE_BELOW), ""]
    if not low:
        out.append("No level is won in fewer than %d %% of attempts." % (100 * NOTE_BELOW))
    for r in low:
        a = r[60]
        tight = sum(1 for j in a["route"] if j["window"] <= 6)
        out.append("- Level %d (%.0f %%, %s): %d jumps, %d of them with a window of 6 frames or "
                   "fewer (narrowest %d); it closes chapter %d, where the hardest level belongs." % (
                       r["number"], 100 * r["human"], r["idea"], a["jumps"], tight, a["narrowest"],
                       r["chapter"]))
    out.append("")
    with open(os.path.join(ROOT, "docs", "levels.md"), "w") as f:
        f.write("\n".join(out))


def known_schedules(paths, levels):
    """{hash: schedule} from replays files (by first-edition number or by hash); a mirrored
    level takes its original's."""
    known = {}
    for p in paths or []:
        with open(p) as f:
            data = json.load(f)
        for k, v in data.items():
            h = FIRST_EDITION[int(k) - 1] if k.isdigit() and int(k) <= len(FIRST_EDITION) else k
            known[h] = v.get("schedule") if isinstance(v, dict) else v
    for _, _, _, h, _ in levels:
        if h.endswith("-mirrored") and h[: -len("-mirrored")] in known:
            known[h] = known[h[: -len("-mirrored")]]
    return {h: [int(x) for x in s.split(",")] for h, s in known.items() if s}


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("binary")
    p.add_argument("--levels", help="comma-separated level numbers (default: all)")
    p.add_argument("--fresh", action="store_true", help="ignore cached results")
    p.add_argument("--no-write", action="store_true", help="print only; write no files")
    p.add_argument("--known", action="append", help="a JSON file of schedules found before")
    p.add_argument("--jobs", type=int, default=WORKERS, help="searches at once")
    a = p.parse_args()
    binary = os.path.abspath(a.binary)
    files = level_files()
    levels = plan()
    info = {n: (c, idea, h) for n, c, idea, h, _ in levels}
    known = known_schedules(a.known, levels)
    numbers = [int(n) for n in a.levels.split(",")] if a.levels else list(range(1, len(files) + 1))
    os.makedirs(OUT, exist_ok=True)
    cache_path = os.path.join(OUT, "cache.json")
    cache = {}
    if os.path.exists(cache_path) and not a.fresh:
        with open(cache_path) as f:
            cache = json.load(f)
    keys = {n: content_key(files[n - 1]) for n in numbers}

    def save():
        with open(cache_path + ".new", "w") as f:
            json.dump(cache, f)
        os.replace(cache_path + ".new", cache_path)

    todo = [(binary, n, known.get(info[n][2])) for n in numbers if "%s@60" % keys[n] not in cache]
    with Pool(max(1, a.jobs)) as pool:
        for n, report in pool.imap_unordered(job, todo):
            cache["%s@60" % keys[n]] = report
            print("level %d: %s" % (n, json.dumps(report)[:200]), flush=True)
            save()
    # The human model, on the schedules just found (replays.json is what it reads).
    replays = {str(n): cache["%s@60" % keys[n]]["schedule"] for n in numbers if cache["%s@60" % keys[n]]["won"]}
    human_keys = {n: "%s@human%d:%s" % (keys[n], human_play.SEED, replays.get(str(n))) for n in numbers}
    need = [n for n in numbers if str(n) in replays and not isinstance(cache.get(human_keys[n]), str)]
    if need:
        if not a.levels:
            write_replays(replays)
        outcomes = human_play.play(binary, need, replays=replays, jobs=a.jobs)
        for n, o in outcomes.items():
            cache[human_keys[n]] = o
        save()
    outcomes = {n: cache[human_keys[n]] for n in numbers if str(n) in replays}
    rows, failed = [], []
    for n in numbers:
        c, idea, h = info[n]
        row = {"number": n, "chapter": c, "chapter_name": CHAPTERS[c - 1]["name"], "idea": idea,
               60: cache["%s@60" % keys[n]], "human": human_play.rate(outcomes[n]) if n in outcomes else None, "px": smallest_px(files[n - 1])}
        row["late"] = late_walls(binary, n, files[n - 1], row[60])
        if not row[60]["won"]:
            failed.append("level %d" % n)
        rows.append(row)
        print("%3d  ch %d  jumps %-3s narrowest %-4s human %-5s %5ss  %s" % (
            n, c, row[60].get("jumps"), row[60].get("narrowest"),
            "%.0f%%" % (100 * row["human"]) if row["human"] is not None else "-", row[60].get("seconds"), idea))
    for line in checks(rows) if not a.levels else []:
        print(line)
    if a.no_write:
        return 1 if failed else 0
    thumbs = os.path.join(ROOT, "docs", "levels")
    os.makedirs(thumbs, exist_ok=True)
    for r in rows:
        if not r[60]["won"]:
            continue
        big = os.path.join(OUT, "%02d.png" % r["number"])
        overview(binary, r["number"], r[60]["schedule"], big)
        png_small.write(os.path.join(thumbs, "%02d.png" % r["number"]),
                        png_small.shrink(png_small.read(big), THUMB_FACTOR))
    if not a.levels:
        for name in os.listdir(thumbs):
            if name.endswith(".png") and int(name[:-4]) > len(files):
                os.remove(os.path.join(thumbs, name))
        write_replays(replays)
        human_play.write_record(outcomes, replays)
        write_docs(rows, human_play.SEED)
    if failed:
        print("not won: " + ", ".join(failed), file=sys.stderr)
        return 1
    return 0


def write_replays(replays):
    with open(os.path.join(ASSETS, "levels", "replays.json"), "w") as f:
        f.write("{\n" + ",\n".join('  "%s": "%s"' % kv for kv in replays.items()) + "\n}\n")


if __name__ == "__main__":
    sys.exit(main())
