#!/usr/bin/env python3
"""Writes the designed level scenes into assets/levels/ and the play order into
assets/build.json.

    tools/make_levels.py

Levels 1, 9 and 24 (level01.json, level09.json, level24.json) were authored by hand before this
tool and are kept as they are; every other level is described here, one function each, with the
idea it teaches. After a change, run tools/level_report.py to prove every level winnable and
to measure its windows (it rewrites assets/levels/replays.json and docs/levels.md)."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from level_kit import A, S, Level  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LEVELS = os.path.join(ROOT, "assets", "levels")
# Levels authored by hand before this tool, kept as they were made (the tool names and colours
# them for their place).
BY_HAND = os.path.join(ROOT, "tools", "levels_by_hand")

DESIGNS = {}  # level number -> (idea, function building the level, or the file kept as it is)


def design(number, idea, kept=None):
    def register(fn):
        DESIGNS[number] = (idea, fn)
        return fn

    if kept:
        DESIGNS[number] = (idea, kept)
        return None
    return register


design(1, "the one rule: jump from side to side", kept="level01.json")


@design(2, "a steady rhythm on long walls")
def long_steps(n):
    L = Level("Level %d" % n, "l-steps-v1", max_y=19.5)
    L.right("Start", 0.0, S(450))
    L.left("Left 1", 3.9, S(400))
    L.right("Right 2", 7.8, S(400))
    L.left("Left 3", 11.7, S(400))
    L.goal(0.6, 16.6)
    return L


@design(3, "bends: a wall's turn turns the jump")
def bends(n):
    L = Level("Level %d" % n, "l-bends-v1", max_y=22)
    L.right("Start", 0.0, S(420))
    L.left("Left 1", 3.8, S(220), A(100, 30), S(120))
    L.right("Right 2", 7.0, S(300), A(100, 25), S(100))
    L.left("Left 3", 11.2, S(150), A(100, -20), S(250))
    L.right("Right 4", 15.0, A(120, 20), S(300))
    L.goal(-0.8, 19.6)
    return L


@design(4, "shelves: a wall's underside kills, so jump before it")
def shelves(n):
    L = Level("Level %d" % n, "l-shelves-v1", max_y=22)
    L.right("Start", 0.0, S(400))
    L.left("Left 1", 3.8, S(350))
    L.right("Right 2", 7.6, S(350))
    L.left("Left 3", 11.4, S(350))
    L.right("Right 4", 15.2, S(300))
    L.floor("Shelf 5", -0.4, 6.3, 200)
    L.floor("Shelf 6", -1.6, 13.8, 200)
    goal_over(L, "right", 15.2, 300)
    return L


@design(5, "a bouncing wall throws the ball on by itself")
def bumper(n):
    L = Level("Level %d" % n, "l-bumper-v1", max_y=22)
    L.right("Start", 0.0, S(400))
    L.left("Bumper 1", 3.6, S(300), bouncing=True)
    L.right("Right 2", 7.0, S(400))
    L.left("Left 3", 10.8, S(350))
    L.right("Bumper 4", 14.4, S(250), bouncing=True)
    L.left("Left 5", 17.6, S(400))
    goal_over(L, "left", 17.6, 400, along=0.6)
    return L


@design(6, "bouncing walls on bends")
def bumper_bends(n):
    L = Level("Level %d" % n, "l-bumper-bends-v1", max_y=24)
    L.right("Start", 0.0, S(400))
    L.left("Bumper 1", 3.6, S(250), A(100, 20), S(60), bouncing=True)
    L.right("Right 2", 7.4, S(250), A(100, 20), S(100))
    L.left("Left 3", 11.0, S(300))
    L.right("Bumper 4", 14.6, S(250), bouncing=True)
    L.left("Left 5", 18.0, S(400))
    goal_over(L, "left", 18.0, 400, along=0.6)
    return L


@design(7, "a loop: ride round it and leave at the right moment")
def loop(n):
    L = Level("Level %d" % n, "l-loop-v1", max_y=22)
    L.right("Start", 0.0, S(400))
    L.left("Left 1", 3.6, S(300))
    L.loop("Loop", 0.3, 7.9, 100)
    L.right("Right 3", 10.2, S(300))
    L.left("Left 4", 13.8, S(300))
    L.goal(0.6, 18.6)
    return L


@design(8, "two loops in a row")
def two_loops(n):
    L = Level("Level %d" % n, "l-loops-v1", max_y=26)
    L.right("Start", 0.0, S(400))
    L.left("Left 1", 3.6, S(300))
    L.loop("Loop 2", 0.4, 7.9, 100)
    L.loop("Loop 3", -0.4, 12.6, 100, clockwise=False)
    L.right("Right 4", 14.8, S(300))
    L.left("Left 5", 18.4, S(250))
    L.goal(0.6, 22.6)
    return L


def goal_over(L, side, y, length, along=0.5, dx=0.3):
    """The goal in the flight of a jump from the middle of the last wall (a fraction `along` of
    its length up): 45 degrees up and across from that side's wall."""
    h = y + length / 100.0 * along
    if side == "right":
        L.goal(-dx, h + 1.78 + dx)
    else:
        L.goal(dx, h + 1.78 + dx)
    L.max_y = round(h + 5.5, 1)


@design(10, "spikes in the way, shown from the start")
def spikes(n):
    L = Level("Level %d" % n, "l-spikes-v1")
    L.right("Start", 0.0, S(450))
    L.left("Left 1", 3.8, S(400))
    L.right("Right 2", 7.6, S(400))
    L.left("Left 3", 11.4, S(400))
    L.spike("Spike 1", 0.0, 3.9, reveal=0)
    L.spike("Spike 2", 0.0, 9.7, reveal=0)
    L.spike("Spike 3", 0.0, 11.6, reveal=0)
    goal_over(L, "left", 11.4, 400, along=0.4)
    return L


@design(11, "spikes beside bends")
def spike_bends(n):
    L = Level("Level %d" % n, "l-spike-bends-v1")
    L.right("Start", 0.0, S(420))
    L.left("Left 1", 3.8, S(220), A(100, 30), S(120))
    L.right("Right 2", 7.0, S(300), A(100, 25), S(100))
    L.left("Left 3", 11.2, S(150), A(100, -20), S(250))
    L.right("Right 4", 15.0, A(120, 20), S(300))
    L.spike("Spike 1", -0.1, 4.0, reveal=0)
    L.spike("Spike 2", 0.5, 10.4, reveal=0)
    L.spike("Spike 3", -0.4, 14.6, reveal=0)
    L.goal(-0.8, 19.6)
    L.max_y = 22
    return L


@design(12, "a long flight: a bent wall aims the jump high across")
def long_flight(n):
    L = Level("Level %d" % n, "l-long-flight-v1")
    L.right("Start", 0.0, S(400))
    L.left("Left 1", 3.6, S(300))
    L.right("Right 2", 7.2, S(150), A(100, -20), S(250))
    L.left("Left 3", 16.4, S(450))
    L.right("Right 4", 20.4, S(350))
    goal_over(L, "right", 20.4, 350)
    return L


@design(13, "spikes that show up late")
def hidden_spikes(n):
    L = Level("Level %d" % n, "l-hidden-spikes-v1")
    L.right("Start", 0.0, S(450))
    L.left("Left 1", 3.8, S(400))
    L.right("Right 2", 7.6, S(400))
    L.left("Left 3", 11.4, S(400))
    L.right("Right 4", 15.2, S(350))
    L.spike("Spike 1", 0.3, 5.2, reveal=2.5)
    L.spike("Spike 2", -0.4, 8.6, reveal=2.5)
    L.spike("Spike 3", 0.0, 14.0, reveal=2.5)
    L.spike("Spike 4", 0.5, 16.4, reveal=2.5)
    goal_over(L, "right", 15.2, 350)
    return L


@design(14, "walls that show up late")
def dark_walls(n):
    L = Level("Level %d" % n, "l-dark-walls-v1")
    L.right("Start", 0.0, S(400), reveal=3)
    L.left("Left 1", 3.7, S(300), reveal=3)
    L.right("Right 2", 7.4, S(200), A(100, 25), S(100), reveal=3)
    L.left("Left 3", 10.8, S(350), reveal=3)
    L.right("Right 4", 14.6, S(150), A(100, -20), S(150), reveal=3)
    L.left("Left 5", 18.4, S(300), reveal=3)
    goal_over(L, "left", 18.4, 300)
    return L


@design(15, "a tilted stretch: walls in a rotated frame")
def tilted(n):
    L = Level("Level %d" % n, "l-tilted-v1")
    L.right("Start", 0.0, S(400))
    L.left("Left 1", 3.6, S(300))
    g = L.group("Tilted", 0.0, 8.0, rotation=12)
    L.right("Right 2", 0.0, S(350), x=1.9, group=g)
    L.left("Left 3", 3.7, S(350), x=-1.9, group=g)
    L.right("Right 4", 7.4, S(300), x=1.9, group=g)
    L.left("Left 5", 19.0, S(300))
    goal_over(L, "left", 19.0, 300)
    return L


@design(16, "small walls: a scaled-down frame, slower and closer")
def scaled(n):
    L = Level("Level %d" % n, "l-scaled-v1")
    L.right("Start", 0.0, S(400))
    L.left("Left 1", 3.6, S(300))
    g = L.group("Small", 0.0, 7.6, scale=0.7)
    L.right("Right 2", 0.0, S(400), x=2.6, group=g)
    L.left("Left 3", 5.4, S(400), x=-2.6, group=g)
    L.right("Right 4", 10.8, S(400), x=2.6, group=g)
    L.left("Left 5", 19.2, S(350))
    goal_over(L, "left", 19.2, 350)
    return L


@design(17, "a breather: loops and long flights")
def loop_ladder(n):
    L = Level("Level %d" % n, "l-loop-ladder-v1")
    L.right("Start", 0.0, S(400))
    L.left("Left 1", 3.6, S(300))
    L.loop("Loop 2", 0.3, 7.9, 100)
    L.right("Right 3", 11.0, S(150), A(100, -20), S(250))
    L.left("Left 4", 19.6, S(400))
    goal_over(L, "left", 19.6, 400)
    return L


@design(18, "bouncing walls among spikes")
def bumper_spikes(n):
    L = Level("Level %d" % n, "l-bumper-spikes-v1")
    L.right("Start", 0.0, S(400))
    L.left("Bumper 1", 3.6, S(300), bouncing=True)
    L.right("Right 2", 7.0, S(400))
    L.left("Left 3", 10.8, S(350))
    L.right("Bumper 4", 14.4, S(250), bouncing=True)
    L.left("Left 5", 17.6, S(400))
    L.spike("Spike 1", 0.0, 6.8)
    L.spike("Spike 2", 0.2, 9.6)
    L.spike("Spike 3", 1.0, 13.2)
    goal_over(L, "left", 17.6, 400, along=0.6)
    return L


@design(19, "a loop ringed by spikes")
def loop_spikes(n):
    L = Level("Level %d" % n, "l-loop-spikes-v1")
    L.right("Start", 0.0, S(400))
    L.left("Left 1", 3.6, S(300))
    L.loop("Loop", 0.3, 7.9, 100)
    L.right("Right 3", 11.0, S(300))
    L.left("Left 4", 14.6, S(300))
    L.spike("Spike 1", -1.3, 10.9, size=0.45)
    L.spike("Spike 2", 1.7, 7.6, size=0.45)
    L.spike("Spike 3", 0.0, 15.6)
    goal_over(L, "left", 14.6, 300)
    return L


@design(20, "a loop in a tilted frame")
def tilted_loop(n):
    L = Level("Level %d" % n, "l-tilted-loop-v1")
    L.right("Start", 0.0, S(400))
    L.left("Left 1", 3.6, S(300))
    g = L.group("Tilted", 0.0, 9.0, rotation=-15, scale=0.85)
    L.loop("Loop", 0.2, 0.0, 100, group=g)
    L.right("Right 2", 0.4, S(300), x=2.1, group=g)
    L.left("Left 4", 12.6, S(350))
    goal_over(L, "left", 12.6, 350)
    return L


@design(21, "bouncing walls in the dark")
def dark_bumpers(n):
    L = Level("Level %d" % n, "l-dark-bumpers-v1")
    L.right("Start", 0.0, S(400), reveal=3)
    L.left("Bumper 1", 3.6, S(200), bouncing=True, reveal=3)
    L.right("Right 2", 7.0, S(300), reveal=3)
    L.left("Left 3", 10.6, S(150), A(100, 25), S(100), reveal=3)
    L.right("Bumper 4", 14.2, S(200), bouncing=True, reveal=3)
    L.left("Left 5", 17.4, S(250), reveal=3)
    goal_over(L, "left", 17.4, 250)
    return L


@design(22, "a breather: a tilted stretch with a shelf")
def tilted_shelf(n):
    L = Level("Level %d" % n, "l-tilted-shelf-v1")
    L.right("Start", 0.0, S(400))
    L.left("Left 1", 3.8, S(350))
    g = L.group("Tilted", 0.0, 7.6, rotation=-8)
    L.right("Right 2", 0.0, S(350), x=2.0, group=g)
    L.left("Left 3", 3.8, S(350), x=-2.0, group=g)
    L.floor("Shelf 4", -1.6, 6.2, 200, group=g)
    L.right("Right 5", 15.4, S(300))
    goal_over(L, "right", 15.4, 300)
    return L


@design(23, "a loop whose spikes show up late")
def loop_hidden_spikes(n):
    L = Level("Level %d" % n, "l-loop-hidden-v1")
    L.right("Start", 0.0, S(400))
    L.left("Left 1", 3.6, S(300))
    L.loop("Loop 2", 0.4, 7.9, 100)
    L.right("Right 3", 11.4, S(250))
    L.loop("Loop 4", -0.4, 16.0, 90, clockwise=False)
    L.left("Left 5", 18.6, S(300))
    L.spike("Spike 1", -1.2, 11.2, reveal=2.5, size=0.45)
    L.spike("Spike 2", 1.4, 17.8, reveal=2.5, size=0.45)
    goal_over(L, "left", 18.6, 300)
    return L


@design(25, "narrow ledges")
def ledges(n):
    L = Level("Level %d" % n, "l-ledges-v1")
    L.right("Start", 0.0, S(400))
    ledge_chain(L, 4.0, 4, 70)
    L.left("Left 5", 18.8, S(300))
    goal_over(L, "left", 18.8, 300)
    return L


@design(26, "a corridor of spikes")
def spike_corridor(n):
    L = Level("Level %d" % n, "l-spike-corridor-v1")
    L.right("Start", 0.0, S(400))
    L.left("Left 1", 3.6, S(400))
    L.right("Right 2", 7.4, S(400))
    L.left("Left 3", 11.2, S(400))
    L.right("Right 4", 15.0, S(300))
    for i, (x, y) in enumerate([(0.0, 3.3), (0.0, 4.7), (0.0, 8.4), (0.0, 9.75),
                                (0.0, 12.5), (0.0, 13.8), (0.0, 16.4), (0.0, 17.6)]):
        L.spike("Spike %d" % (i + 1), x, y, size=0.45)
    goal_over(L, "right", 15.0, 300)
    return L


@design(27, "a long flight onto a small wall")
def long_to_ledge(n):
    L = Level("Level %d" % n, "l-long-ledge-v1")
    L.right("Start", 0.0, S(400))
    L.left("Left 1", 3.6, S(300))
    L.right("Right 2", 7.2, S(150), A(100, -20), S(250))
    L.left("Ledge 3", 17.0, S(120))
    L.right("Right 4", 20.4, S(300))
    goal_over(L, "right", 20.4, 300)
    return L


@design(28, "loops in the dark")
def dark_loops(n):
    L = Level("Level %d" % n, "l-dark-loops-v1")
    L.right("Start", 0.0, S(400), reveal=3)
    L.left("Left 1", 3.6, S(300), reveal=3)
    L.loop("Loop 2", 0.4, 7.9, 100, reveal=3)
    L.loop("Loop 3", -0.4, 14.0, 100, clockwise=False, reveal=3)
    L.right("Ledge 4", 16.4, S(80), reveal=3)
    L.left("Left 5", 19.8, S(250), reveal=3)
    goal_over(L, "left", 19.8, 250)
    return L


@design(29, "small ledges in the dark")
def dark_ledges(n):
    L = Level("Level %d" % n, "l-dark-ledges-v1")
    L.right("Start", 0.0, S(400), reveal=3)
    ledge_chain(L, 4.0, 4, 40, spacing=3.66, reveal=3)
    L.left("Left 5", 18.44, S(300), reveal=3)
    goal_over(L, "left", 18.44, 300)
    return L


@design(31, "the last climb: small ledges between bouncing walls")
def bumper_ledges(n):
    L = Level("Level %d" % n, "l-bumper-ledges-v1")
    L.right("Start", 0.0, S(400))
    L.left("Bumper 1", 3.0, S(250), bouncing=True)
    L.right("Ledge 2", 7.57, S(40))
    L.left("Bumper 3", 10.4, S(250), bouncing=True)
    L.right("Ledge 4", 14.79, S(55))
    L.left("Left 5", 18.3, S(300))
    goal_over(L, "left", 18.3, 300)
    return L


@design(30, "six small ledges in the dark after a bouncing wall")
def last_climb(n):
    L = Level("Level %d" % n, "l-last-climb-v1")
    L.right("Start", 0.0, S(400), reveal=3)
    L.left("Bumper 1", 3.0, S(250), bouncing=True, reveal=3)
    ledge_chain(L, 7.57, 6, 40, spacing=3.66, first_left=False, reveal=3)
    L.right("Right 8", 7.57 + 3.66 * 6 - 0.2, S(300), reveal=3)
    goal_over(L, "right", 7.57 + 3.66 * 6 - 0.2, 300)
    return L


def ledge_chain(L, y, count, length, spacing=3.76, first_left=True, **kw):
    """Short walls on alternate sides, each `spacing` above the last (a jump across rises 3.56):
    a jump from low on one lands low on the next."""
    for i in range(count):
        side = L.left if (i % 2 == 0) == first_left else L.right
        side("Ledge %d" % (L.next_id), y + spacing * i, S(length), **kw)


design(9, "loop, bouncing wall and floor together", kept="level09.json")
design(24, "obstacles, bouncing walls and a mirrored loop, tight", kept="level24.json")


# ---- the second edition: chapters ----------------------------------------------------------

from level_designs2 import NEW  # noqa: E402

# The first edition's order of level hashes; a stored progress or best height by number in it
# is moved to the same level's number now. A reworked level stands in for the one it replaced.
FIRST_EDITION = [
    "l01-climb-v1", "l-steps-v1", "l-bends-v1", "l-shelves-v1", "l-bumper-v1", "l-bumper-bends-v1",
    "l-loop-v1", "l-loops-v1", "l02-loop-v1", "l-spikes-v1", "l-spike-bends-v1", "l-long-flight-v1",
    "l-hidden-spikes-v1", "l-dark-walls-v1", "l-tilted-v1", "l-scaled-v1", "l-loop-ladder-v1",
    "l-bumper-spikes-v1", "l-loop-spikes-v1", "l-tilted-loop-v1", "l-dark-bumpers-v1",
    "l-tilted-shelf-v1", "l-loop-hidden-v1", "l03-spikes-v1", "l-ledges-v1", "l-spike-corridor-v1",
    "l-long-ledge-v1", "l-dark-loops-v1", "l-dark-ledges-v1", "l-last-climb-v1",
    "l-bumper-ledges-v1"]
REWORKED = {"l-shelves-v1": "l-left-start-v1", "l03-spikes-v1": "l-tight-mix-v2",
            "l-dark-loops-v1": "l-dark-loops-v2", "l-dark-ledges-v1": "l-dark-ledges-v2",
            "l-last-climb-v1": "l-last-climb-v2", "l-bumper-ledges-v1": "l-bumper-ledges-v2"}
OLD_NUMBER = {h: i + 1 for i, h in enumerate(FIRST_EDITION)}

# Each chapter: its name, the colour of its levels in the menu, its walls' and bouncing walls'
# colours, how far its backdrop turns round the colour wheel, and its levels in play order (a
# first-edition level by its old number, a new one by its hash, "mirror:N" for old level N
# mirrored left to right).
CHAPTERS = [
    {"name": "Side to side", "menu": "#ffeb04", "wall": "#3fe0ff", "bouncing": "#ff5cb4", "hue": 0.0,
     "levels": [1, 2, 3, "l-left-start-v1", 12, "l-long-steps-v1", "l-wide-rests-v1", "l-mirror-bends-v1",
                "l-bend-rests-v1", "l-high-start-v1"]},
    {"name": "Bounce", "menu": "#ff7ac8", "wall": "#7dffb0", "bouncing": "#ffb347", "hue": 0.12,
     "levels": [5, "l-bumper-left-v1", 6, "l-bumper-pairs-v1", "l-bumper-rests-v1", 18,
                "l-bumper-bend-rests-v1", "l-bumper-bends-long-v1", 21, "l-bumper-ledges-v2",
                "l-bumper-wide-v1"]},
    {"name": "Loops", "menu": "#7dffb0", "wall": "#ffd166", "bouncing": "#ff5cb4", "hue": 0.3,
     "levels": [7, "l-loop-wide-v1", 8, 17, "l-loop-rests-v1", 19, "l-stacked-loops-v1", "l-loop-long-v1",
                "l-spiral-v1", "l-loop-bumper-v1", 23, 9]},
    {"name": "Spikes and shadows", "menu": "#ff6b6b", "wall": "#c9b6ff", "bouncing": "#ff9f1c",
     "hue": 0.55,
     "levels": [10, "l-spike-bursts-v1", 11, "l-late-bumpers-v1", 14, 13, 26, "l-spike-mirror-v1",
                "l-dark-rests-v1", "l-dark-loops-v2", "l-spike-gauntlet-v1"]},
    {"name": "Frames", "menu": "#9ad0ff", "wall": "#ff9ecf", "bouncing": "#5cffe0", "hue": 0.75,
     "levels": [15, "l-tilt-left-v1", 16, 22, "l-frame-grow-v1", "l-tilt-both-v1", "l-frame-stair-v1",
                "l-frame-long-v1", 20, "l-frame-loops-v1", "l-scaled-long-v1"]},
    {"name": "Ledges in the dark", "menu": "#c9b6ff", "wall": "#e8f1ff", "bouncing": "#ff5cb4",
     "hue": 0.9,
     "levels": [27, "l-dark-wide-v1", 25, "l-bumper-chain-dark-v1", "l-dark-ledges-v2",
                "l-dark-loops-long-v1", "l-dark-mix-v1", "l-tight-mix-v2", "l-ledge-rests-v1", "mirror:25",
                "l-last-climb-v2"]},
]


def mirrored(scene, hash_):
    """The scene mirrored left to right: x and rotations negated, walls flipped (a wall's start
    direction turns the other way)."""
    scene = json.loads(json.dumps(scene))

    def flip(obj):
        if "position" in obj:
            obj["position"][0] = -obj["position"][0]
        if "rotation" in obj:
            obj["rotation"] = -obj["rotation"]
        for c in obj.get("components", []):
            if c.get("type") == "Wall":
                if c.get("flipped"):
                    del c["flipped"]
                else:
                    c["flipped"] = True
                if c.get("startDegree"):
                    c["startDegree"] = (360 - c["startDegree"]) % 360
            if c.get("type") == "Level":
                c["m_Hash"] = hash_
        if obj.get("layer") != "Wall":
            for child in obj.get("children", []):
                flip(child)

    for o in scene["objects"]:
        flip(o)
    return scene


def scene_of(entry, name):
    """(scene dict, idea, hash) of one chapter entry."""
    if isinstance(entry, int):
        idea, what = DESIGNS[entry]
        if isinstance(what, str):
            with open(os.path.join(BY_HAND, what)) as f:
                scene = json.load(f)
        else:
            scene = what(entry).scene()
        return scene, idea, level_component(scene)["m_Hash"]
    if entry.startswith("mirror:"):
        of = entry.split(":")[1]
        scene, idea, h = scene_of(int(of) if of.isdigit() else of, name)
        h = h + "-mirrored"
        return mirrored(scene, h), "mirrored: " + idea, h
    idea, fn = NEW[entry]
    return fn(name).scene(), idea, entry


def level_component(scene):
    return next(c for o in scene["objects"] for c in o.get("components", []) if c.get("type") == "Level")


def dress(scene, name, chapter, number):
    """Names the level after its number and gives it its chapter's look."""
    scene["name"] = name
    scene["objects"][0]["name"] = name
    level = level_component(scene)
    if chapter["hue"]:
        level["m_BackdropHue"] = chapter["hue"]
    suffix = "" if number == 1 else str(number)

    def paint(obj):
        for c in obj.get("components", []):
            if c.get("type") == "MeshRenderer" and c.get("material") in ("material:Wall", "material:WallBouncing"):
                c["material"] = c["material"].split("#")[0] + suffix if suffix else c["material"]
        for child in obj.get("children", []):
            paint(child)

    for o in scene["objects"]:
        paint(o)
    return scene


def plan():
    """[(level number, chapter number, idea, hash, scene)] in play order."""
    out = []
    for ci, chapter in enumerate(CHAPTERS):
        for entry in chapter["levels"]:
            number = len(out) + 1
            name = "Level %d" % number
            scene, idea, h = scene_of(entry, name)
            out.append((number, ci + 1, idea, h, dress(scene, name, chapter, ci + 1)))
    return out


def write_materials():
    for ci, chapter in enumerate(CHAPTERS):
        if ci == 0:
            continue
        for kind, colour in (("Wall", chapter["wall"]), ("WallBouncing", chapter["bouncing"])):
            with open(os.path.join(ROOT, "assets", "materials", "%s%d.json" % (kind, ci + 1)), "w") as f:
                f.write('{"shader": "wall", "color": "%s", "floats": {"_MaxDistance": -1, "_SeamOverlap": 0.004}}\n' % colour)


def write_settings(levels):
    """The chapters and the first edition's levels' numbers now, in the game's settings."""
    path = os.path.join(ROOT, "assets", "resources", "Game.json")
    with open(path) as f:
        text = f.read()
    settings = json.loads(text)
    starts, number = [], 1
    for chapter in CHAPTERS:
        starts.append(number)
        number += len(chapter["levels"])
    now = {h: n for n, _, _, h, _ in levels}
    settings["m_ChapterFirstLevels"] = starts
    settings["m_ChapterColors"] = [c["menu"] for c in CHAPTERS]
    settings["m_FirstEditionLevels"] = [now[REWORKED.get(h, h)] for h in FIRST_EDITION]
    with open(path, "w") as f:
        f.write("{\n" + ",\n".join("  %s: %s" % (json.dumps(k), json.dumps(v)) for k, v in settings.items()) + "\n}\n")


def chapter_table(levels):
    """What the report needs: per level number its chapter, idea and hash."""
    return {n: {"chapter": c, "chapter_name": CHAPTERS[c - 1]["name"], "idea": idea, "hash": h}
            for n, c, idea, h, _ in levels}


def main():
    levels = plan()
    for name in os.listdir(LEVELS):
        if name.startswith("level") and name.endswith(".json"):
            os.remove(os.path.join(LEVELS, name))
    written = []
    for n, _, _, _, scene in levels:
        name = "level%02d.json" % n
        with open(os.path.join(LEVELS, name), "w") as f:
            json.dump(scene, f, indent=1)
            f.write("\n")
        written.append("levels/" + name)
    write_materials()
    write_settings(levels)
    build_path = os.path.join(ROOT, "assets", "build.json")
    with open(build_path) as f:
        build = json.load(f)
    build["scenes"] = ["scenes/persistent.json"] + written + ["levels/placeholder.json"]
    with open(build_path, "w") as f:
        f.write('{\n  "scenes": [\n')
        f.write(",\n".join('    "%s"' % s for s in build["scenes"]))
        f.write("\n  ],\n  \"layers\": %s\n}\n" % json.dumps(build["layers"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
