#!/usr/bin/env python3
"""Writes hostile_links.txt: level links the game must refuse, one "name|expected message|link"
a line, made the way the game packs a link (a version byte, then zlib, then base64url) but
broken in one way each. Run from the repository root after a change to the link format."""
import base64
import json
import zlib

def link(payload, version=1):
    data = bytes([version]) + zlib.compress(payload.encode(), 9)
    return base64.urlsafe_b64encode(data).decode().rstrip("=")

def minified(path):
    return json.dumps(json.load(open(path)), separators=(",", ":"))

level = minified("assets/levels/level01.json")
good = link(level)
cases = [
    ("truncated", "the level link is cut short", "innerline.html#level=" + good[: len(good) // 2]),
    ("oversized", "the level link is too long: 70000 characters (at most 65536)", "A" * 70000),
    ("wrong version", "the level link is version 2; this game reads version 1",
     "#level=" + link(level, version=2)),
    ("not base64url", "the level link has a character that is not base64url at 5 ('*')",
     "#level=" + good[:4] + "*" + good[5:]),
    ("decompression bomb", "the level link unpacks to more than 1048576 bytes",
     "#level=" + link(" " * (16 << 20))),
    ("beyond the loader's ranges",
     'LOAD: level link: objects[0].children[0].components[0].degrees (object "Piece", type '
     "WallPart): out of range: 1000000 (expected a whole number from -360 to 360)",
     "#level=" + link(minified("tests/data/hostile/wall_piece_beyond_limit.json"))),
    ("number beyond double", "the level link's level: line 1, column 48: number 1e400 is out of range",
     "#level=" + link('{"name":"L","objects":[{"name":"N","position":[1e400,0,0]}]}')),
    ("not a level", "level link is not a level: no object has a Level component",
     "#level=" + link(minified("tests/data/empty_scene.json"))),
    ("schedule not ranges", "the level link's schedule is not frame ranges such as 96,171-173",
     "#level=" + link(level + "\n96,x")),
]
with open("tests/data/links/hostile_links.txt", "w") as f:
    for name, expected, text in cases:
        f.write(f"{name}|{expected}|{text}\n")
