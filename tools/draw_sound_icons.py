#!/usr/bin/env python3
"""Draws the sound button's three icons (assets/pictures/sound_on.png, music_off.png,
sound_off.png): a neon line drawing on transparency, 128x128 RGBA. Standard library only.

    tools/draw_sound_icons.py [OUTDIR]     (default: assets/pictures)
"""
import math
import os
import struct
import sys
import zlib

SIZE = 128
SUPER = 4                      # samples per pixel side
CORE = (0.56, 0.97, 1.0)       # the neon tube's colour
STROKE = 5.0                   # line half-width in pixels is STROKE / 2
GLOW = 7.0                     # glow falloff in pixels
GLOW_REACH = 18.0              # the glow is gone this far from a line, well inside the picture


def seg(px, py, ax, ay, bx, by):
    """Distance from p to the segment a-b."""
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def arc(px, py, cx, cy, r, a0, a1):
    """Distance from p to the arc of radius r around c from angle a0 to a1 (radians)."""
    a = math.atan2(py - cy, px - cx)
    if a0 <= a <= a1:
        return abs(math.hypot(px - cx, py - cy) - r)
    ends = [(cx + r * math.cos(b), cy + r * math.sin(b)) for b in (a0, a1)]
    return min(math.hypot(px - x, py - y) for x, y in ends)


def disc(px, py, cx, cy, r):
    return max(0.0, math.hypot(px - cx, py - cy) - r)


def speaker(px, py, x0=22):
    """A speaker outline: a box and a cone, as segments."""
    pts = [(x0, 52), (x0 + 16, 52), (x0 + 38, 32), (x0 + 38, 96), (x0 + 16, 76), (x0, 76)]
    return min(seg(px, py, *pts[i], *pts[(i + 1) % len(pts)]) for i in range(len(pts)))


def sound_on(px, py):
    d = speaker(px, py)
    for r in (16, 30):
        d = min(d, arc(px, py, 64, 64, r, -0.9, 0.9))
    return d


def sound_off(px, py):
    d = speaker(px, py)
    d = min(d, seg(px, py, 76, 50, 104, 78), seg(px, py, 76, 78, 104, 50))
    return d


def music_off(px, py):
    # Two beamed eighth notes, struck through.
    d = min(disc(px, py, 44, 88, 9), disc(px, py, 84, 80, 9))
    d = min(d, seg(px, py, 53, 88, 53, 34), seg(px, py, 93, 80, 93, 26), seg(px, py, 53, 34, 93, 26))
    d = min(d, seg(px, py, 53, 44, 93, 36))
    return min(d, seg(px, py, 26, 26, 102, 102))


def glow_at(d):
    """The glow's strength at distance d from a line: 1 on it, 0 from GLOW_REACH on, so the
    picture's edge never cuts it off."""
    floor = math.exp(-GLOW_REACH / GLOW)
    return max(0.0, (math.exp(-d / GLOW) - floor) / (1.0 - floor))


def render(shape):
    rows = []
    for y in range(SIZE):
        row = bytearray([0])  # PNG filter: none
        for x in range(SIZE):
            cover = 0.0
            glow = 0.0
            for sy in range(SUPER):
                for sx in range(SUPER):
                    px = x + (sx + 0.5) / SUPER
                    py = y + (sy + 0.5) / SUPER
                    d = shape(px, py)
                    cover += 1.0 if d <= STROKE / 2 else 0.0
                    glow += glow_at(max(0.0, d - STROKE / 2))
            cover /= SUPER * SUPER
            glow /= SUPER * SUPER
            # White-hot core over a coloured glow.
            alpha = min(1.0, cover + 0.45 * glow * (1.0 - cover))
            white = cover
            rgb = [c * (1.0 - 0.6 * white) + 0.6 * white for c in CORE]
            row += bytes([round(255 * c) for c in rgb] + [round(255 * alpha)])
        rows.append(bytes(row))
    return b"".join(rows)


def write_png(path, rgba):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rgba, 9)) + chunk(b"IEND", b""))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets", "pictures")
    os.makedirs(out, exist_ok=True)
    for name, shape in (("sound_on", sound_on), ("music_off", music_off), ("sound_off", sound_off)):
        write_png(os.path.join(out, name + ".png"), render(shape))
        print(os.path.join(out, name + ".png"))


if __name__ == "__main__":
    main()
