#!/usr/bin/env python3
"""Renders the screens' artwork into assets/pictures/ (PNG, RGBA, straight alpha).

Every picture is drawn from signed distance functions: a shape's edge is anti-aliased over one
pixel and its neon glow falls off with the distance outside it. Pictures are drawn at twice the
canvas units they are shown at (a 440 x 120 button is 880 x 240 pixels), so they stay crisp on
phones up to 1440 pixels wide. Run from anywhere; the output is deterministic.

    tools/make_ui_art.py            # writes every picture
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "pictures")


def write_png(path, width, height, pixels):
    """pixels: rows from the top, each a list of (r, g, b, a) floats in [0, 1]."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes(max(0, min(255, int(round(v * 255)))) for v in (r, g, b, a))

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def hex_rgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def over(dst, src):
    """Source-over compositing of straight-alpha colours."""
    sr, sg, sb, sa = src
    dr, dg, db, da = dst
    a = sa + da * (1 - sa)
    if a <= 0:
        return (0.0, 0.0, 0.0, 0.0)
    return ((sr * sa + dr * da * (1 - sa)) / a, (sg * sa + dg * da * (1 - sa)) / a,
            (sb * sa + db * da * (1 - sa)) / a, a)


def coverage(d):
    """Anti-aliased inside coverage of a signed distance in pixels (negative inside)."""
    return max(0.0, min(1.0, 0.5 - d))


def glow(d, width):
    """Soft light outside a shape: 1 at its edge, fading over `width` pixels."""
    if d <= 0:
        return 1.0
    t = d / width
    return math.exp(-3.0 * t * t) if t < 2.0 else 0.0


def sd_box(px, py, cx, cy, hw, hh, r):
    """Rounded box centred at (cx, cy) with half sizes hw, hh and corner radius r."""
    qx = abs(px - cx) - hw + r
    qy = abs(py - cy) - hh + r
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def sd_segment(px, py, ax, ay, bx, by):
    vx, vy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)))
    return math.hypot(px - ax - vx * t, py - ay - vy * t)


def render(width, height, shade):
    return [[shade(x + 0.5, y + 0.5) for x in range(width)] for y in range(height)]


def pill(width, height, margin, fill, rim, glow_rgb, rim_px, glow_px, fill_alpha):
    """A pill button: a translucent body, a bright rim and a glow around it."""
    cx, cy = width / 2, height / 2
    hw, hh = width / 2 - margin, height / 2 - margin
    fill, rim, glow_rgb = hex_rgb(fill), hex_rgb(rim), hex_rgb(glow_rgb)

    def shade(x, y):
        d = sd_box(x, y, cx, cy, hw, hh, hh)
        c = (0.0, 0.0, 0.0, 0.0)
        c = over(c, glow_rgb + (0.55 * glow(d, glow_px) * (1 - coverage(d)),))
        # The body darkens a little towards its bottom, like the walls' gradient.
        shade_y = 1.0 - 0.25 * (y - (cy - hh)) / (2 * hh)
        c = over(c, tuple(v * shade_y for v in fill) + (fill_alpha * coverage(d),))
        ring = coverage(abs(d + rim_px / 2) - rim_px / 2)
        c = over(c, rim + (ring,))
        return c

    return render(width, height, shade)


def disc(size):
    """The carousel's handle: a white disc with a soft halo; the carousel tints it."""
    c = size / 2
    r = size * 0.34

    def shade(x, y):
        d = math.hypot(x - c, y - c) - r
        a = max(coverage(d), 0.45 * glow(d, size * 0.1))
        return (1.0, 1.0, 1.0, a)

    return render(size, size, shade)


def ring(size):
    """A thin ring of light with a glow on both sides, white; tinted where it is shown."""
    c = size / 2
    r = size * 0.38
    w = size * 0.018

    def shade(x, y):
        d = abs(math.hypot(x - c, y - c) - r) - w
        return (1.0, 1.0, 1.0, max(coverage(d), 0.55 * glow(d, size * 0.05)))

    return render(size, size, shade)


def check_box(size):
    """A toggle's box: a rounded cyan outline on a dark fill, with a glow."""
    c = size / 2
    half = size * 0.36
    cyan, dark = hex_rgb("#27e8ff"), hex_rgb("#0b0824")

    def shade(x, y):
        d = sd_box(x, y, c, c, half, half, size * 0.12)
        col = (0.0, 0.0, 0.0, 0.0)
        col = over(col, cyan + (0.5 * glow(d, size * 0.08) * (1 - coverage(d)),))
        col = over(col, dark + (0.8 * coverage(d),))
        col = over(col, cyan + (coverage(abs(d + 3) - 3),))
        return col

    return render(size, size, shade)


def check_mark(size):
    """A check mark stroke, white with a glow; tinted where it is shown."""
    s = size
    a, b, e = (0.27 * s, 0.52 * s), (0.44 * s, 0.68 * s), (0.74 * s, 0.33 * s)
    w = s * 0.055

    def shade(x, y):
        d = min(sd_segment(x, y, *a, *b), sd_segment(x, y, *b, *e)) - w
        return (1.0, 1.0, 1.0, max(coverage(d), 0.5 * glow(d, s * 0.06)))

    return render(size, size, shade)


def line_glow(width, height):
    """A thin horizontal light with round ends and a glow, white; tinted where it is shown."""
    cy = height / 2
    half = height * 0.12

    def shade(x, y):
        d = sd_box(x, y, width / 2, cy, width / 2 - height / 2, half, half)
        return (1.0, 1.0, 1.0, max(coverage(d), 0.6 * glow(d, height * 0.3)))

    return render(width, height, shade)


def wall_strip(width, height, inner_on_right):
    """A straight wall as the game draws it: dim cyan at the outer edge brightening to white at
    the inner one, with a glow on the inner side."""
    cyan, white = hex_rgb("#1fb8d6"), (1.0, 1.0, 1.0)
    x0, x1 = width * 0.35, width * 0.65

    def shade(x, y):
        d = max(x0 - x, x - x1, 10 - y, y - (height - 10))
        t = (x - x0) / (x1 - x0)
        t = t if inner_on_right else 1 - t
        t = max(0.0, min(1.0, t)) ** 2
        col = tuple(c + (w - c) * t for c, w in zip(cyan, white))
        if d <= 0:
            return col + (coverage(d),)
        # Glow only on the inner side.
        inner = (x > x1) if inner_on_right else (x < x0)
        return cyan + ((0.85 * glow(d, width * 0.3) if inner else 0.0),)

    return render(width, height, shade)


def main():
    os.makedirs(OUT, exist_ok=True)
    pictures = {
        # name: (width, height, pixels); shown at half these sizes in canvas units
        "ButtonPrimary": (880, 240, pill(880, 240, 24, "#c8186a", "#ffd1e6", "#ff3d8b", 7, 22, 0.92)),
        "ButtonSecondary": (720, 200, pill(720, 200, 22, "#0b0824", "#5ff0ff", "#27e8ff", 6, 20, 0.7)),
        "HandleDisc": (256, 256, disc(256)),
        "RingGlow": (256, 256, ring(256)),
        "ToggleBox": (128, 128, check_box(128)),
        "ToggleCheck": (128, 128, check_mark(128)),
        "LineGlow": (960, 48, line_glow(960, 48)),
        "WallInnerRight": (96, 480, wall_strip(96, 480, True)),
        "WallInnerLeft": (96, 480, wall_strip(96, 480, False)),
    }
    for name, (w, h, px) in pictures.items():
        write_png(os.path.join(OUT, name + ".png"), w, h, px)
        print("wrote", os.path.relpath(os.path.join(OUT, name + ".png")))


if __name__ == "__main__":
    main()
