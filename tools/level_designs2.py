"""The second edition's new levels and reworks, one function each, built with level_kit.Climb.
make_levels.py places them into chapters; each function takes the level's name."""
from level_kit import A, S, Climb, Level

NEW = {}  # hash -> (idea, function(name) -> Level)


def new(hash_, idea):
    def register(fn):
        NEW[hash_] = (idea, lambda name: fn(Level(name, hash_)))
        return fn
    return register


# ---- rests -------------------------------------------------------------------------------
# A wall spaced REST above the last lets the ball land low on it, so the jump from the middle of
# its window has room above and below: windows stay wide along a long climb instead of
# narrowing jump after jump. Loops are rests too: the ball rides round until the player leaves.

REST = 5.2


def rests(c, lengths, gap=REST, **kw):
    for n in lengths:
        c.wall(n, gap=gap, **kw)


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

@new("l-spike-mirror-v1", "a mirrored section: spikes, then the same spikes the other way")
def spike_mirror(L):
    c = Climb(L, side="right")
    rests(c, (5.0, 5.0))  # a run-up before the idea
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
    rests(c, (5.0, 5.0))  # a breather after the gauntlet
    c.wall(4.0)
    c.goal()
    return L


# ---- frames -------------------------------------------------------------------------------

def framed(L, c, rotation, scale, lengths, y_gap=3.6, gap=3.7):
    """A zig-zag in a rotated or scaled frame above the climb so far, its walls `gap` apart in
    the frame; the climb goes on above it."""
    g = L.group("Frame %d" % len(L.groups), 0.0, c.y, rotation=rotation, scale=scale)
    inner = Climb(L, side=c.side, y=0.0, width=1.9 / scale if scale < 1 else 1.9, group=g,
                  reveal=c.reveal)
    inner.GAP = gap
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
    rests(c, (5.0, 5.0))  # a run-up before the idea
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
    c.wall(3.5, gap=REST)
    rests(c, (5.0,))  # a breather after the small walls
    c.wall(4.0)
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
    rests(c, (5.0, 5.0))  # a run-up before the idea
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
    rests(c, (5.0, 5.0, 5.0))  # a run-up before the idea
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


# ---- longer climbs: short chains with rests between ---------------------------------------

@new("l-loop-rests-v1", "loops as rests: short chains, each ending on a loop")
def loop_rests(L):
    c = Climb(L, side="right")
    rests(c, (4.5, 5.0))
    c.wall(3.5)
    c.loop()
    rests(c, (5.0, 5.0))
    c.wall(3.5)
    c.loop(radius=1.2)
    rests(c, (5.0, 5.0))
    c.wall(3.5)
    c.goal()
    return L


@new("l-loop-wide-v1", "wide crossings with a loop in the middle of each")
def loop_wide(L):
    c = Climb(L, side="left", width=2.6)
    rests(c, (5.0, 5.0), gap=REST)
    c.wall(4.0)
    c.loop(dx=0.0)
    rests(c, (5.0, 5.0), gap=REST)
    c.wall(4.0)
    c.loop(dx=0.0)
    rests(c, (5.0,), gap=REST)
    c.wall(4.0)
    c.goal()
    return L


@new("l-dark-rests-v1", "a long climb in the dark, long walls to catch a breath")
def dark_rests(L):
    c = Climb(L, side="left", reveal=5.5)
    rests(c, (5.0, 5.0, 5.0, 5.0))
    c.loop()
    rests(c, (5.0, 5.0, 5.0, 5.0))
    c.wall(4.0)
    c.goal()
    return L


@new("l-spike-bursts-v1", "spikes in short bursts, long walls between")
def spike_bursts(L):
    c = Climb(L, side="right")
    rests(c, (5.0, 5.0))
    for _ in range(2):
        c.wall(4.0)
        c.cap(reveal=0)
        c.wall(4.0)
        c.cap(reveal=0)
        rests(c, (5.0, 5.0))
    c.wall(4.0)
    c.goal()
    return L


@new("l-late-bumpers-v1", "walls that show late, bouncing walls between them")
def late_bumpers(L):
    c = Climb(L, side="left", reveal=5.0)
    rests(c, (5.0, 5.0))
    c.bumper(3.0)
    rests(c, (5.0, 5.0))
    c.bumper(3.0)
    rests(c, (5.0, 5.0))
    c.wall(4.0)
    c.goal()
    return L


@new("l-frame-stair-v1", "a stair of frames, turned one way, back, then further")
def frame_stair(L):
    c = Climb(L, side="right")
    rests(c, (5.0,))
    c.wall(5.0)
    framed(L, c, 6, 1.0, (5.0, 5.0), gap=REST, y_gap=REST)
    c.wall(5.0, gap=REST)
    framed(L, c, -9, 1.0, (5.0, 5.0), gap=REST, y_gap=REST)
    c.wall(5.0, gap=REST)
    framed(L, c, 12, 1.0, (5.0, 5.0), gap=REST, y_gap=REST)
    c.wall(4.0)
    c.goal()
    return L


@new("l-frame-grow-v1", "frames that grow: small walls, then larger, then full size")
def frame_grow(L):
    c = Climb(L, side="left")
    rests(c, (5.0,))
    c.wall(3.0)
    framed(L, c, 0, 0.7, (4.0, 4.0, 4.0))
    c.wall(4.0, gap=REST)
    c.wall(3.0)
    framed(L, c, 0, 0.85, (4.0, 4.0, 4.0))
    c.wall(4.0, gap=REST)
    c.wall(4.0)
    c.goal()
    return L


@new("l-dark-loops-long-v1", "a long night: ledges between loops in the dark")
def dark_loops_long(L):
    c = Climb(L, side="right", reveal=4.5)
    rests(c, (5.0, 5.0))
    c.wall(3.0)
    c.loop()
    c.wall(4.0, gap=3.76)
    c.wall(1.4, gap=3.76)
    c.wall(3.0)
    c.loop()
    rests(c, (5.0,))
    c.wall(1.4, gap=3.76)
    c.wall(3.0)
    c.loop()
    c.wall(3.0)
    c.goal()
    return L


@new("l-dark-wide-v1", "a wide crossing in the dark")
def dark_wide(L):
    c = Climb(L, side="left", width=2.6, reveal=5.5)
    rests(c, (5.0, 5.0, 5.0, 5.0, 5.0, 5.0), gap=REST)
    c.wall(4.0)
    c.goal(lift=0.6)
    return L


@new("l-bumper-chain-dark-v1", "bouncing chains in the dark: two throws in a row")
def bumper_chain_dark(L):
    c = Climb(L, side="right", reveal=5.0)
    rests(c, (5.0, 5.0))
    c.bumper(3.0)
    c.bumper(3.0)
    rests(c, (5.0, 5.0))
    c.bumper(3.0)
    c.bumper(3.0)
    rests(c, (5.0,))
    c.wall(4.0)
    c.goal()
    return L


@new("l-ledge-rests-v1", "ledges in pairs, long walls to rest on between")
def ledge_rests(L):
    c = Climb(L, side="left")
    rests(c, (5.0, 5.0))
    for _ in range(3):
        c.wall(4.0, gap=3.76)
        c.wall(1.4, gap=3.76)
        c.wall(1.4, gap=3.76)
        rests(c, (5.0,))
    c.wall(4.0)
    c.goal()
    return L


@new("l-long-steps-v1", "a long climb: walls far apart, the ball lands low and waits")
def long_steps(L):
    c = Climb(L, side="left")
    rests(c, (5.0, 5.0, 5.0, 5.0, 5.0, 5.0, 5.0))
    c.wall(4.0)
    c.goal()
    return L


@new("l-wide-rests-v1", "a wide crossing: far walls, longer flights")
def wide_rests(L):
    c = Climb(L, side="right", width=2.6)
    rests(c, (5.0, 5.0, 5.0, 5.0, 5.0))
    c.wall(4.0)
    c.goal(lift=0.6)
    return L


@new("l-bend-rests-v1", "bends on a long climb: each turn aims the jump anew")
def bend_rests(L):
    c = Climb(L, side="left")
    rests(c, (5.0,))
    c.bend(3.0, 20, 1.5, gap=REST)
    c.bend(3.0, -20, 1.5, gap=REST)
    rests(c, (5.0,))
    c.bend(3.0, 25, 1.5, gap=REST)
    c.bend(3.0, -15, 1.5, gap=REST)
    c.wall(4.0)
    c.goal()
    return L


@new("l-bumper-pairs-v1", "two bouncing walls in a row: one throw hands the ball to the next")
def bumper_pairs(L):
    c = Climb(L, side="left")
    rests(c, (5.0, 5.0))
    c.bumper(3.0)
    c.bumper(3.0)
    rests(c, (5.0, 5.0))
    c.bumper(3.0)
    c.bumper(3.0)
    c.wall(4.0)
    c.goal()
    return L


@new("l-bumper-rests-v1", "a long climb with a bouncing wall every third wall")
def bumper_rests(L):
    c = Climb(L, side="right")
    for _ in range(3):
        rests(c, (5.0, 5.0))
        c.bumper(3.0)
    c.wall(4.0)
    c.goal()
    return L


@new("l-bumper-bend-rests-v1", "bouncing walls on bends, far apart")
def bumper_bend_rests(L):
    c = Climb(L, side="left")
    rests(c, (5.0, 5.0))
    c.bend(3.0, 20, 0.6, gap=REST)
    c.bumper(3.0)
    rests(c, (5.0,))
    c.bend(3.0, -20, 0.6, gap=REST)
    c.bumper(3.0)
    c.wall(4.0)
    c.goal()
    return L
