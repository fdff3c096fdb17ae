#!/usr/bin/env python3
"""Writes the assets folder as the web page packs it (run by cmake/web.cmake before each link).

The page's .data file is sent Brotli-encoded (web/finish.py writes the copy). Brotli packs a PNG's
filtered rows much better than the PNG's own deflate stream does, so each PNG is rewritten with
its image data in stored (uncompressed) deflate blocks: the same pixels, the same chunks in the
same order, only the compression of the IDAT data differs. Every other file is copied as it is.
The output folder mirrors the input: files no longer in the input are removed.

    page_assets.py --from assets --to build/web/page-assets --stamp build/web/page-assets.stamp
"""
import argparse
import shutil
import struct
import sys
import zlib
from pathlib import Path

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def fail(message):
    sys.exit(f"page_assets.py: {message}")


def chunks(data, name):
    """The PNG's chunks as (type, body) pairs, checking the structure as it goes."""
    if not data.startswith(PNG_SIGNATURE):
        fail(f"{name}: not a PNG file")
    at = len(PNG_SIGNATURE)
    while at < len(data):
        if at + 12 > len(data):
            fail(f"{name}: truncated chunk at byte {at}")
        (size,) = struct.unpack(">I", data[at:at + 4])
        kind = data[at + 4:at + 8]
        if at + 12 + size > len(data):
            fail(f"{name}: chunk {kind!r} at byte {at} runs past the end")
        yield kind, data[at + 8:at + 8 + size]
        at += 12 + size


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def stored_png(data, name):
    """The PNG with its IDAT chunks joined into one whose deflate stream is stored blocks."""
    out = [PNG_SIGNATURE]
    idat = []
    for kind, body in chunks(data, name):
        if kind == b"IDAT":
            idat.append(body)
            continue
        if idat and kind != b"IDAT":
            try:
                pixels = zlib.decompress(b"".join(idat))
            except zlib.error as e:
                fail(f"{name}: image data does not inflate ({e})")
            out.append(chunk(b"IDAT", zlib.compress(pixels, 0)))
            idat = []
        out.append(chunk(kind, body))
    if idat:
        fail(f"{name}: no IEND chunk after the image data")
    return b"".join(out)


def write_if_changed(path, data):
    """Writes bytes unless the file already holds them, so unchanged files keep their times."""
    if path.exists() and path.read_bytes() == data:
        return
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--from", dest="source", required=True, type=Path)
    parser.add_argument("--to", dest="target", required=True, type=Path)
    parser.add_argument("--stamp", type=Path, help="touched once the folder is written")
    args = parser.parse_args()
    if not args.source.is_dir():
        fail(f"no folder {args.source}")
    wanted = set()
    for path in sorted(args.source.rglob("*")):
        if not path.is_file():
            continue
        relative = path.relative_to(args.source)
        wanted.add(relative)
        data = path.read_bytes()
        if path.suffix.lower() == ".png":
            data = stored_png(data, str(path))
        write_if_changed(args.target / relative, data)
    if args.target.is_dir():
        for path in sorted(args.target.rglob("*"), reverse=True):
            if path.is_file() and path.relative_to(args.target) not in wanted:
                path.unlink()
            elif path.is_dir() and not any(path.iterdir()):
                path.rmdir()
    if args.stamp:
        args.stamp.touch()


if __name__ == "__main__":
    main()
