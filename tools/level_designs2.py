"""The second edition's new levels and reworks, one function each, built with level_kit.Climb.
make_levels.py places them into chapters; each function takes the level's name."""
from level_kit import A, S, Climb, Level

NEW = {}  # hash -> (idea, function(name) -> Level)


def new(hash_, idea):
    def register(fn):
        NEW[hash_] = (idea, lambda name: fn(Level(name, hash_)))
        return fn
    return register


# ---- side to side -------------------------------------------------------------------------

@new("l-left-start-v1", "the start wall on the left: the same rule, mirrored")
def left_start(L):
    c = Climb(L, side="left")
    for n in (4.5, 4.0, 4.0, 4.0, 3.5):
        c.wall(n)
    c.goal()
    return L


@new("l-high-start-v1", "a high start: the climb begins halfway up the screen")
def high_start(L):
    L.min_y = 1.5
    c = Climb(L, side="right", y=3.0, gap=3.7)
    for n in (4.0, 3.0, 4.5, 3.0, 4.0, 3.5):
        c.wall(n)
    c.goal()
    return L


@new("l-mirror-bends-v1", "bends, mirrored: the turns lean the other way")
def mirror_bends(L):
    c = Climb(L, side="left")
    c.wall(4.2)
    c.bend(2.2, 30, 1.2)
    c.bend(3.0, 25, 1.0)
    c.bend(1.5, -20, 2.5)
    c.bend(2.0, 20, 2.5)
    c.wall(3.5)
    c.goal()
    return L


@new("l-wide-v1", "a wide crossing: far walls, longer flights")
def wide(L):
    c = Climb(L, side="right", width=2.8)
    for n in (4.5, 4.5, 4.5, 4.5, 4.0, 4.0):
        c.wall(n)
    c.goal()
    return L


@new("l-shelves-v2", "shelves: a wall's underside kills, so jump before it")
def shelves(L):
    c = Climb(L, side="right")
    c.wall(4.0)
    c.wall(3.5)
    c.wall(3.5)
    c.wall(3.5)
    c.wall(3.5)
    c.wall(3.0)
    # Shelves jut into the flight high on a wall: a jump from below them passes under.
    L.floor("Shelf 1", -0.2, 6.9, 200)
    L.floor("Shelf 2", -1.8, 14.5, 200)
    c.goal()
    return L


@new("l-long-rhythm-v1", "a long climb: ten walls of changing length")
def long_rhythm(L):
    c = Climb(L, side="left", gap=3.7)
    for n in (4.5, 3.5, 4.5, 3.0, 5.0, 3.5, 4.0, 3.0, 5.0, 4.0, 3.5):
        c.wall(n)
    c.goal()
    return L


# ---- bouncing walls -----------------------------------------------------------------------

@new("l-bumper-left-v1", "a bouncing wall from the left start")
def bumper_left(L):
    c = Climb(L, side="left")
    c.wall(4.0)
    c.bumper(3.0)
    c.wall(4.0)
    c.wall(3.5)
    c.bumper(2.5)
    c.wall(4.0)
    c.goal()
    return L


@new("l-bumper-wide-v1", "bouncing walls across a wide crossing")
def bumper_wide(L):
    c = Climb(L, side="right", width=2.6)
    c.wall(4.5)
    c.bumper(3.5)
    c.wall(4.5)
    c.wall(4.0)
    c.bumper(3.5)
    c.wall(4.5)
    c.wall(4.0)
    c.goal()
    return L


@new("l-bumper-bends-long-v1", "bouncing walls after bends")
def bumper_bends_long(L):
    c = Climb(L, side="right")
    c.wall(4.0)
    c.bend(2.5, 20, 0.6)
    c.bumper(2.5)
    c.wall(3.5)
    c.bend(2.0, -20, 2.0)
    c.bumper(2.5)
    c.wall(4.0)
    c.wall(3.5)
    c.goal()
    return L


@new("l-bumper-ledges-v2", "the throw onto a ledge: small walls between bouncing walls")
def bumper_ledges(L):
    c = Climb(L, side="right")
    c.wall(4.0)
    c.bumper(2.5, gap=4.57)
    c.wall(1.2)
    c.bumper(2.5, gap=4.4)
    c.wall(1.2)
    c.wall(3.0)
    c.goal()
    return L


# ---- loops --------------------------------------------------------------------------------

@new("l-loop-left-v1", "a loop from the left start")
def loop_left(L):
    c = Climb(L, side="left")
    c.wall(4.0)
    c.wall(3.0)
    c.loop()
    c.wall(3.0)
    c.wall(3.0)
    c.goal()
    return L


@new("l-stacked-loops-v1", "stacked loops: three rings, each above the last")
def stacked_loops(L):
    c = Climb(L, side="right")
    c.wall(4.0)
    c.wall(3.0)
    c.loop()
    c.loop()
    c.loop()
    c.wall(3.0)
    c.wall(3.0)
    c.goal()
    return L


@new("l-loop-long-v1", "a long climb with a loop every other wall")
def loop_long(L):
    c = Climb(L, side="left")
    c.wall(4.0)
    c.wall(3.0)
    for _ in range(3):
        c.loop()
        c.wall(3.0)
        c.wall(3.0)
    c.goal()
    return L


@new("l-spiral-v1", "a spiral: rings that shrink as the ball climbs")
def spiral(L):
    c = Climb(L, side="right")
    c.wall(4.0)
    c.wall(3.0)
    c.loop(radius=1.2)
    c.loop(radius=1.0)
    c.loop(radius=0.9)
    c.wall(3.0)
    c.wall(3.0)
    c.goal()
    return L


@new("l-loop-bumper-v1", "a loop that hands the ball to a bouncing wall")
def loop_bumper(L):
    c = Climb(L, side="right")
    c.wall(4.0)
    c.wall(3.0)
    c.loop()
    c.bumper(3.0)
    c.wall(4.0)
    c.loop()
    c.wall(3.0)
    c.wall(3.0)
    c.goal()
    return L


# ---- spikes and late reveals -------------------------------------------------------------

@new("l-spike-long-v1", "spikes that end every wall: jump before the top")
def spike_long(L):
    c = Climb(L, side="right")
    for n in (4.5, 4.0, 3.5, 4.0, 3.5, 4.0, 3.5, 4.0, 3.5):
        c.wall(n)
        c.cap(reveal=0)
    c.goal()
    return L


@new("l-dark-long-v1", "late reveals: a long climb where walls show late")
def dark_long(L):
    c = Climb(L, side="left", reveal=4.5, gap=3.7)
    for n in (4.0, 3.5, 4.0, 3.0, 4.0, 3.5, 4.0, 3.5, 4.0):
        c.wall(n)
    c.goal()
    return L


@new("l-spike-mirror-v1", "a mirrored section: spikes, then the same spikes the other way")
def spike_mirror(L):
    c = Climb(L, side="right")
    c.wall(4.5)
    for i in range(4):
        c.spike(0.3, 1.0, size=0.5, reveal=0)
        c.wall(4.0)
    for i in range(4):
        c.spike(-0.3, 1.0, size=0.5, reveal=0)
        c.wall(4.0)
    c.goal()
    return L


@new("l-dark-loops-v2", "loops in the dark, shown a jump ahead")
def dark_loops(L):
    c = Climb(L, side="right", reveal=4.5)
    c.wall(4.0)
    c.wall(3.0)
    c.loop()
    c.wall(3.0)
    c.wall(3.0)
    c.loop()
    c.wall(3.0)
    c.wall(3.0)
    c.goal()
    return L


@new("l-spike-gauntlet-v1", "a gauntlet: spikes ending every wall show up late")
def spike_gauntlet(L):
    c = Climb(L, side="left")
    for n in (4.5, 4.0, 3.5, 4.0, 3.0, 4.0, 3.5, 4.0, 3.0, 4.0):
        c.wall(n)
        c.cap(reveal=2.5)
    c.goal()
    return L


# ---- frames -------------------------------------------------------------------------------

def framed(L, c, rotation, scale, lengths, y_gap=3.6):
    """A zig-zag in a rotated or scaled frame above the climb so far; the climb goes on above
    it."""
    g = L.group("Frame %d" % len(L.groups), 0.0, c.y, rotation=rotation, scale=scale)
    inner = Climb(L, side=c.side, y=0.0, width=1.9 / scale if scale < 1 else 1.9, group=g,
                  reveal=c.reveal)
    inner.GAP = 3.7
    inner.count = c.count + 100
    for n in lengths:
        inner.wall(n)
    last_y = inner.last[0]
    c.side = inner.side
    c.y = c.y + last_y * scale + y_gap + (3.7 * (1 - scale) if scale < 1 else 0)
    c.count = inner.count


@new("l-tilt-left-v1", "a frame tilted the other way, from the left")
def tilt_left(L):
    c = Climb(L, side="left")
    c.wall(4.0)
    c.wall(3.0)
    framed(L, c, -12, 1.0, (3.5, 3.5, 3.0))
    c.wall(3.0)
    c.goal()
    return L


@new("l-tilt-both-v1", "two frames tilted opposite ways, one above the other")
def tilt_both(L):
    c = Climb(L, side="right")
    c.wall(4.0)
    c.wall(3.0)
    framed(L, c, 10, 1.0, (3.5, 3.5, 3.0))
    c.wall(3.5)
    framed(L, c, -10, 1.0, (3.5, 3.5, 3.0))
    c.wall(3.0)
    c.goal()
    return L


@new("l-scaled-long-v1", "a long stretch of small walls in a scaled frame")
def scaled_long(L):
    c = Climb(L, side="left")
    c.wall(4.0)
    c.wall(3.0)
    framed(L, c, 0, 0.7, (4.0, 4.0, 4.0, 4.0, 4.0))
    c.wall(3.5)
    c.goal()
    return L


@new("l-frame-mirror-v1", "a mirrored section: a tilted frame, then its mirror image")
def frame_mirror(L):
    c = Climb(L, side="right")
    c.wall(4.0)
    c.wall(3.0)
    framed(L, c, 12, 1.0, (3.5, 3.0))
    c.wall(3.5)
    framed(L, c, -12, 1.0, (3.5, 3.0))
    c.wall(3.5)
    c.goal()
    return L


@new("l-frame-loops-v1", "loops in a tilted frame, twice")
def frame_loops(L):
    c = Climb(L, side="right")
    c.wall(4.0)
    c.wall(3.0)
    c.loop()
    c.wall(3.0)
    framed(L, c, 8, 0.85, (3.5, 3.5))
    c.wall(3.0)
    c.loop()
    c.wall(3.0)
    c.goal()
    return L


@new("l-frame-long-v1", "a long climb through three frames")
def frame_long(L):
    c = Climb(L, side="left")
    c.wall(4.0)
    c.wall(3.0)
    framed(L, c, 10, 1.0, (3.5, 3.5))
    c.wall(3.5)
    framed(L, c, 0, 0.75, (4.0, 4.0, 4.0))
    c.wall(3.5)
    framed(L, c, -10, 1.0, (3.5, 3.5))
    c.wall(3.5)
    c.goal()
    return L


# ---- ledges in the dark -------------------------------------------------------------------

@new("l-dark-ledges-v2", "small ledges in the dark, shown a jump ahead")
def dark_ledges(L):
    c = Climb(L, side="right", reveal=4.5)
    c.wall(4.0)
    for _ in range(4):
        c.wall(1.2, gap=3.76)
    c.wall(3.0)
    c.goal()
    return L


@new("l-last-climb-v2", "six ledges in the dark after a bouncing wall")
def last_climb(L):
    c = Climb(L, side="right", reveal=4.5)
    c.wall(4.0)
    c.bumper(2.5, gap=4.57)
    for _ in range(6):
        c.wall(1.2, gap=3.76)
    c.wall(3.0)
    c.goal()
    return L


@new("l-tight-mix-v2", "obstacles, bouncing walls and a mirrored loop")
def tight_mix(L):
    c = Climb(L, side="right")
    c.wall(4.0)
    c.bumper(3.0)
    c.spike(0.0, 1.8, reveal=0)
    c.wall(3.5)
    c.loop()
    c.wall(3.0)
    c.spike(0.0, 1.8, reveal=0)
    c.wall(3.5)
    c.goal()
    return L


@new("l-ledge-long-v1", "a long ladder of ledges with rests between")
def ledge_long(L):
    c = Climb(L, side="left", gap=3.7)
    c.wall(4.0)
    for _ in range(3):
        c.wall(1.4)
        c.wall(1.4)
        c.wall(3.5)
    c.goal()
    return L


@new("l-dark-mix-v1", "the dark with loops and bouncing walls")
def dark_mix(L):
    c = Climb(L, side="left", reveal=4.5)
    c.wall(4.0)
    c.wall(3.0)
    c.loop()
    c.bumper(3.0)
    c.wall(3.5)
    c.wall(3.0)
    c.loop()
    c.wall(3.0)
    c.wall(3.5)
    c.goal()
    return L


@new("l-finale-v1", "the finale: every idea once, in one long climb")
def finale(L):
    c = Climb(L, side="right", gap=3.7)
    c.wall(4.0)
    c.wall(3.5)
    c.cap(reveal=0)
    c.bumper(3.0)
    c.wall(4.0)
    c.wall(3.0)
    c.loop()
    c.wall(3.0)
    c.wall(3.5)
    c.cap(reveal=2.5)
    c.wall(3.5)
    c.wall(1.4)
    c.wall(3.5)
    c.wall(3.5)
    c.goal()
    return L
