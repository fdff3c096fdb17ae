"""Building blocks for level scenes: walls from straights and arcs, loops, floors, bouncing
walls, obstacles, the goal and groups (rotated or scaled parents), written as the scene JSON the
game loads (docs/content.md).

Units: positions in world units (the play area is 20/3 wide, centred on x = 0); wall pieces in
mesh units (hundredths of a wall-local unit), as authored in the files."""
import json

# Where the side walls stand and how far a wall reveals below the ball, as in the first levels.
SIDE_X = 2.0
WALL_REVEAL = 9
OBSTACLE_REVEAL = 7
HALF_WIDTH = 10


def S(length):
    """A straight piece, mesh units."""
    return {"type": "WallPart", "curve": False, "length": length}


def A(radius, degrees):
    """An arc piece: radius of the centre line in mesh units, whole degrees (positive turns
    towards the inner side)."""
    return {"type": "WallPart", "curve": True, "radius": radius, "degrees": degrees}


def _r(v):
    return round(float(v), 4)


class Level:
    def __init__(self, name, hash_, min_y=-1.5, max_y=20.0):
        self.name = name
        self.hash = hash_
        self.min_y = min_y
        self.max_y = max_y
        self.walls = []  # (parent index or None, object)
        self.groups = []
        self.others = []
        self.next_id = 0
        self.start = None

    # ---- walls ------------------------------------------------------------------------------

    def wall(self, name, x, y, parts, flipped=False, bouncing=False, loop=False, degree=0,
             reveal=WALL_REVEAL, group=None, wall_id=None):
        if wall_id is None:
            wall_id = self.next_id
        self.next_id = max(self.next_id, wall_id + 1)
        c = {"type": "Wall", "halfWidth": HALF_WIDTH, "revealDistance": reveal, "m_WallId": wall_id}
        if flipped:
            c["flipped"] = True
        if loop:
            c["isLoop"] = True
        if bouncing:
            c["isBouncing"] = True
        if degree:
            c["startDegree"] = degree
        obj = {
            "name": name, "id": name, "layer": "Wall", "position": [_r(x), _r(y), 0],
            "components": [c, {"type": "MeshRenderer",
                               "material": "material:WallBouncing" if bouncing else "material:Wall"}],
            "children": [{"name": "Wall.%d" % i, "components": [p]} for i, p in enumerate(parts)],
        }
        if self.start is None:
            self.start = name
        self.walls.append((group, obj))
        return name

    def right(self, name, y, *parts, x=SIDE_X, **kw):
        """A wall on the right side, climbing; the ball runs up its left face."""
        return self.wall(name, x, y, list(parts), **kw)

    def left(self, name, y, *parts, x=-SIDE_X, **kw):
        """A mirrored wall on the left side, climbing; the ball runs up its right face."""
        return self.wall(name, x, y, list(parts), flipped=True, **kw)

    def floor(self, name, x, y, length, leftwards=False, **kw):
        """A level wall the ball runs along on top, to the right (or the left); its underside
        kills."""
        if leftwards:
            return self.wall(name, x, y, [S(length)], flipped=True, degree=90, **kw)
        return self.wall(name, x, y, [S(length)], degree=270, **kw)

    def loop(self, name, cx, cy, radius, clockwise=True, **kw):
        """A ring the ball orbits on its outside: eight right-turning arcs from its leftmost
        point (clockwise), or mirrored from its rightmost point (anticlockwise)."""
        r = radius / 100.0
        parts = [A(radius, -45) for _ in range(8)]
        if clockwise:
            return self.wall(name, cx - r, cy, parts, loop=True, **kw)
        return self.wall(name, cx + r, cy, parts, loop=True, flipped=True, **kw)

    def group(self, name, x, y, rotation=0.0, scale=1.0):
        """A parent for walls: walls added with group=this are placed in its frame."""
        self.groups.append({"name": name, "position": [_r(x), _r(y), 0], "rotation": rotation,
                            "scale": [scale, scale, 1]})
        return len(self.groups) - 1

    # ---- obstacles and the goal -------------------------------------------------------------

    def spike(self, name, x, y, reveal=OBSTACLE_REVEAL, size=0.5):
        self.others.append(_obstacle(name, x, y, [size, size, 1], 45, reveal))

    def bar(self, name, x, y, length=1.6, thick=0.25, rotation=0, reveal=OBSTACLE_REVEAL):
        self.others.append(_obstacle(name, x, y, [length, thick, 1], rotation, reveal))

    def goal(self, x, y):
        self.others.append({
            "name": "Goal", "layer": "Goal", "position": [_r(x), _r(y), 0], "scale": [0.7, 0.7, 1],
            "components": [
                {"type": "SpriteRenderer", "sprite": "sprite:Star", "material": "material:SpriteAdditive",
                 "sortingOrder": 8},
                {"type": "CircleCollider2D", "isTrigger": True, "radius": 0.5},
                {"type": "Goal", "m_Sparks": "prefab:GoalSparks"}]})

    # ---- output -----------------------------------------------------------------------------

    def scene(self):
        walls = [o for g, o in self.walls if g is None]
        groups = []
        for i, g in enumerate(self.groups):
            obj = dict(g)
            if not obj["rotation"]:
                del obj["rotation"]
            obj["children"] = [o for gi, o in self.walls if gi == i]
            groups.append(obj)
        level = {"name": self.name, "components": [{
            "type": "Level", "m_LevelMinY": self.min_y, "m_LevelMaxY": self.max_y,
            "m_StartWall": "#" + self.start, "m_Hash": self.hash}]}
        return {"name": self.name,
                "objects": [level, {"name": "Walls", "children": walls + groups}] + self.others}

    def write(self, path):
        with open(path, "w") as f:
            json.dump(self.scene(), f, indent=1)
            f.write("\n")


def _obstacle(name, x, y, scale, rotation, reveal):
    obj = {"name": name, "layer": "Obstacle", "position": [_r(x), _r(y), 0], "scale": scale,
           "components": [{"type": "BoxCollider2D", "isTrigger": True, "size": [1, 1]},
                          {"type": "Obstacle", "revealDistance": reveal}],
           "children": [{"name": "Shape", "components": [
               {"type": "SpriteRenderer", "sprite": "sprite:Square", "material": "material:Sprite",
                "color": "#ff4d6d", "sortingOrder": 6}]}]}
    if rotation:
        obj["rotation"] = rotation
    return obj


class Climb:
    """Places walls one above the other, alternating sides, the way the ball climbs: each call
    adds one step above the last and says where the next begins. Sides are "right" (the ball
    runs up the wall's left face) and "left"; a loop keeps the side it was entered from, so the
    wall after it stands on the other side. Spacing follows the first levels: a jump across the
    standard gap rises 3.56, so a wall 3.8 above the last catches a jump from anywhere low on
    it."""

    GAP = 3.8

    def __init__(self, L, side="right", y=0.0, reveal=WALL_REVEAL, width=SIDE_X, group=None, gap=None):
        self.L = L
        if gap is not None:
            # 3.7 matches the rise of a jump across (3.68): a long climb taken at the same spot of
            # every wall neither sinks nor climbs along the walls.
            self.GAP = gap
        self.side = side
        self.y = y
        self.top = y  # the top of the last wall
        self.reveal = reveal
        self.width = width
        self.group = group
        self.count = 0
        self.last = None  # (y, length, side) of the last wall
        self.last_loop = None  # "left" or "right": the side the last step, a loop, was entered from

    def _place(self, kind, parts, length, bouncing=False, width=None, gap=None):
        w = self.width if width is None else width
        x = w if self.side == "right" else -w
        name = "Start" if self.count == 0 else "%s %d" % (kind, self.count)
        self.count += 1
        self.L.wall(name, x, self.y, list(parts), flipped=self.side == "left", bouncing=bouncing,
                    reveal=self.reveal, group=self.group)
        self.top = self.y + length
        self.last = (self.y, length, self.side)
        self.last_loop = None
        self.side = "left" if self.side == "right" else "right"
        # A wider crossing rises more: the flight climbs as far as it goes across.
        self.y += (gap if gap is not None else self.GAP) + 2 * (w - SIDE_X)
        return name

    def wall(self, length, **kw):
        """A straight wall `length` units long."""
        return self._place("Wall", [S(int(round(length * 100)))], length, **kw)

    def bend(self, before, degrees, after, **kw):
        """A wall with one turn of radius 1: `before` units, the turn, `after` units."""
        return self._place("Bend", [S(int(before * 100)), A(100, degrees), S(int(after * 100))],
                           before + after + 0.6, **kw)

    def bumper(self, length, **kw):
        """A bouncing wall: the ball leaves it at once; the next wall is a little closer."""
        name = self._place("Bumper", [S(int(round(length * 100)))], length, bouncing=True,
                           gap=kw.pop("gap", 3.4), **kw)
        return name

    def loop(self, radius=1.0, lift=1.3, after=2.3, reveal=None, dx=0.3):
        """A ring above the last wall, towards the far side; the next wall stands `after` above
        its centre on the side the ball was not on."""
        if self.last_loop is not None:
            # A loop right after a loop: the ball comes from the other side, a step higher.
            came_from = "left" if self.last_loop == "right" else "right"
            lift = max(lift, 3.7)
        else:
            came_from = "left" if self.side == "right" else "right"  # the side of the last wall
        cy = self.top + lift
        name = "Loop %d" % self.count
        self.count += 1
        if came_from == "left":
            self.L.loop(name, dx, cy, int(radius * 100), reveal=self.reveal if reveal is None else reveal,
                        group=self.group)
        else:
            self.L.loop(name, -dx, cy, int(radius * 100), clockwise=False,
                        reveal=self.reveal if reveal is None else reveal, group=self.group)
        self.y = cy + after
        self.top = cy + radius
        self.last_loop = came_from
        return name

    def spike(self, dx, dy, size=0.5, reveal=OBSTACLE_REVEAL):
        """A spike `dy` above the next wall's start, `dx` from the middle (towards the next
        wall's side when positive)."""
        sign = 1 if self.side == "right" else -1
        self.L.spike("Spike %d" % len(self.L.others), sign * dx, self.y + dy, size=size, reveal=reveal)

    def cap(self, reveal=OBSTACLE_REVEAL, size=0.5):
        """A spike just above the end of the last wall, in the ball's way: jump before the top."""
        y, length, side = self.last
        w = self.width
        x = (w - 0.3) if side == "right" else -(w - 0.3)
        self.L.spike("Spike %d" % len(self.L.others), x, y + length + 0.35, size=size, reveal=reveal)

    def goal(self, lift=0.0):
        """The goal in the flight from the middle of the last wall (`lift` higher: across a
        wider crossing the flight rises as much more as it goes further)."""
        y, length, side = self.last
        h = y + length * 0.5
        self.L.goal(-0.3 if side == "right" else 0.3, h + 2.08 + lift)
        self.L.max_y = round(h + 5.5, 1)
