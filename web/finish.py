#!/usr/bin/env python3
"""Finishes the web page after emcc has linked it (run by cmake/web.cmake after each link).

In the page's folder it
  - copies the web app manifest and the game's icons (icons/innerline-*.png, drawn by the game);
  - writes the build information into the page: the content hash of the build, the version
    (VERSION) and the decoded size of the script, the .wasm and the .data, which the page's
    progress bar counts against;
  - writes sw.js, the service worker, with the hash as its cache name and the files to cache;
  - writes gzip (.gz) and Brotli (.br) copies of the page, script, .wasm and .data for servers
    that send them with Content-Encoding (scripts/serve-web; docs/web.md for other hosts).

    finish.py --page build/web/src/app/innerline.html --web web --icons icons
"""
import argparse
import gzip
import hashlib
import json
import re
import shutil
import subprocess
import sys
from pathlib import Path

ICON_SIZES = (48, 192, 512)
# The marker in web/shell.html, with whatever an earlier run put after it.
BUILD_MARKER = re.compile(r"/\*@INNERLINE_BUILD@\*/[^;]*;")
MANIFEST = "innerline.webmanifest"


def fail(message):
    sys.exit(f"finish.py: {message}")


def write_if_changed(path, data):
    """Writes bytes unless the file already holds them, so unchanged files keep their times."""
    if path.exists() and path.read_bytes() == data:
        return
    path.write_bytes(data)


def compressed_copies(path, brotli):
    """path.gz and path.br beside path, redone only when path is newer than the copy."""
    data = path.read_bytes()
    gz = path.with_name(path.name + ".gz")
    if not gz.exists() or gz.stat().st_mtime < path.stat().st_mtime:
        # mtime=0: the same input gives the same bytes.
        write_if_changed(gz, gzip.compress(data, compresslevel=9, mtime=0))
    br = path.with_name(path.name + ".br")
    if not br.exists() or br.stat().st_mtime < path.stat().st_mtime:
        subprocess.run([brotli, "--quality=11", "--force", "--output=" + str(br), str(path)], check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--page", required=True, type=Path, help="the .html emcc wrote")
    parser.add_argument("--web", required=True, type=Path, help="the repository's web/ folder")
    parser.add_argument("--icons", required=True, type=Path, help="the repository's icons/ folder")
    parser.add_argument("--brotli", default="brotli", help="the brotli program")
    args = parser.parse_args()

    page = args.page
    out = page.parent
    base = page.stem
    game_files = [f"{base}.js", f"{base}.wasm", f"{base}.data"]
    for name in [page.name] + game_files:
        if not (out / name).is_file():
            fail(f"no {out / name}: link the page first")
    brotli = shutil.which(args.brotli)
    if not brotli:
        fail(f"no {args.brotli} program: install Debian's brotli (scripts/setup --web)")

    # Manifest and icons beside the page.
    (out / "icons").mkdir(exist_ok=True)
    icons = []
    for size in ICON_SIZES:
        source = args.icons / f"innerline-{size}.png"
        if not source.is_file():
            fail(f"no {source}: run scripts/make-icons")
        write_if_changed(out / "icons" / source.name, source.read_bytes())
        icons.append(f"icons/{source.name}")
    manifest = (args.web / MANIFEST).read_bytes()
    try:
        json.loads(manifest)
    except ValueError as error:
        fail(f"{args.web / MANIFEST}: not JSON: {error}")
    write_if_changed(out / MANIFEST, manifest)

    # The build's content hash: every file the page is made of, the page with its build
    # information left out (it holds the hash).
    html = page.read_text(encoding="utf-8")
    if not BUILD_MARKER.search(html):
        fail(f"{page}: no /*@INNERLINE_BUILD@*/ marker (is it built from web/shell.html?)")
    digest = hashlib.sha256()
    template = BUILD_MARKER.sub("/*@INNERLINE_BUILD@*/null;", html)
    worker_template = (args.web / "sw.js").read_text(encoding="utf-8")
    for name, data in [(page.name, template.encode()), ("sw.js", worker_template.encode()), (MANIFEST, manifest)] + \
            [(n, (out / n).read_bytes()) for n in game_files + icons]:
        digest.update(name.encode() + b"\0" + len(data).to_bytes(8, "little") + data)
    build_hash = digest.hexdigest()[:16]

    # The page learns the hash and the sizes; the worker caches what an offline visit needs
    # (the 512 px icon only matters when installing, which needs the network anyway).
    # VERSION sits at the top of the repository this script belongs to (the tests run it on a
    # copy of web/ elsewhere).
    version_file = Path(__file__).resolve().parent.parent / "VERSION"
    if not version_file.is_file():
        fail(f"no {version_file}")
    info = {"hash": build_hash, "version": version_file.read_text().split()[0],
            "files": {n: (out / n).stat().st_size for n in game_files}}
    html = BUILD_MARKER.sub(lambda _: "/*@INNERLINE_BUILD@*/" + json.dumps(info, sort_keys=True) + ";", html)
    write_if_changed(page, html.encode("utf-8"))
    cached = [page.name, MANIFEST] + [f"{n}?v={build_hash}" for n in game_files] + icons[:2]
    worker = worker_template.replace("@INNERLINE_BUILD_HASH@", build_hash)
    worker = worker.replace("/*@INNERLINE_PRECACHE@*/[]", json.dumps(cached))
    write_if_changed(out / "sw.js", worker.encode("utf-8"))

    for name in [page.name] + game_files:
        compressed_copies(out / name, brotli)
    print(f"finish.py: {out} build {build_hash}")


if __name__ == "__main__":
    main()
