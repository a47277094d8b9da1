#!/usr/bin/env python3
"""Renders the GlassLite320 skin: SVG sources -> PNG files the player loads.

    python3 qrbskin/src/render.py            # write SVGs, render and optimise all
    python3 qrbskin/src/render.py media/     # only images whose name contains the text

Steps: (1) every image of skin/catalog.py is written as an SVG under svg/,
unless its SVG is marked hand-edited; (2) each SVG is rendered at its size
with rsvg-convert (Debian librsvg2-bin) into ../GlassLite320/; (3) swatch.png
is written from swatch.tsv and artshadow.png from its pixel formula; (4) the
PNGs are optimised losslessly with optipng when it is installed; (5)
images.tsv lists every image with its size and use; (6) the program's desktop
icon is written as a scalable SVG and rendered at the hicolor theme's sizes
into ../../dist/icons/ (installed by `make install`).
"""
import os
import shutil
import struct
import subprocess
import sys
import zlib
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from skin import catalog, oneoffs  # noqa: E402
from skin.style import HAND_MARK  # noqa: E402

SVG_DIR = os.path.join(HERE, "svg")
OUT_DIR = os.path.normpath(os.path.join(HERE, "..", "GlassLite320"))
ICON_DIR = os.path.normpath(os.path.join(HERE, "..", "..", "dist", "icons"))
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def write_png(path, pixels):
    """Writes 8-bit RGBA rows of (r, g, b, a) tuples as a PNG file."""
    h, w = len(pixels), len(pixels[0])
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in pixels)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24])


def read_swatch():
    cells = {}
    with open(os.path.join(HERE, "swatch.tsv"), encoding="utf-8") as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            col, row, _page, _entry, _role, colour = line.rstrip("\n").split("\t")
            v = int(colour, 16)
            cells[(int(col), int(row))] = ((v >> 16) & 255, (v >> 8) & 255, v & 255, v >> 24)
    return cells


def swatch_pixels(w, h):
    cells = read_swatch()
    return [[cells.get((c, r), (0, 0, 0, 0)) for c in range(w)] for r in range(h)]


def out_path(name):
    return os.path.join(OUT_DIR, name)


def svg_path(name):
    return os.path.join(SVG_DIR, name[:-4] + ".svg")


def is_hand_edited(path):
    try:
        with open(path, encoding="utf-8") as f:
            return HAND_MARK in f.read(600)
    except FileNotFoundError:
        return False


def render_icons(rsvg, optipng):
    """The desktop icon: hicolor/scalable/apps/quorbel.svg and one PNG per size."""
    svg = os.path.join(ICON_DIR, "hicolor", "scalable", "apps", "quorbel.svg")
    os.makedirs(os.path.dirname(svg), exist_ok=True)
    with open(svg, "w", encoding="utf-8") as f:
        f.write(oneoffs.app_icon().text())
    for size in ICON_SIZES:
        png = os.path.join(ICON_DIR, "hicolor", f"{size}x{size}", "apps", "quorbel.png")
        os.makedirs(os.path.dirname(png), exist_ok=True)
        subprocess.run([rsvg, "-w", str(size), "-h", str(size), "-o", png, svg], check=True)
        if optipng:
            subprocess.run([optipng, "-quiet", "-o2", "-strip", "all", png], check=True)
        if png_size(png) != (size, size):
            sys.exit(f"render.py: {png}: {png_size(png)} instead of {(size, size)}")
    print(f"desktop icon: {len(ICON_SIZES)} sizes and the SVG in {ICON_DIR}")


def main(argv):
    only = argv[1] if len(argv) > 1 else ""
    rsvg = shutil.which("rsvg-convert")
    if not rsvg:
        sys.exit("render.py: rsvg-convert not found (apt-get install librsvg2-bin)")
    optipng = shutil.which("optipng")
    entries = [e for e in catalog.IMAGES if only in e[0]]
    jobs = []
    for name, w, h, _where, _desc, build in entries:
        os.makedirs(os.path.dirname(out_path(name)), exist_ok=True)
        if name == "swatch.png":
            write_png(out_path(name), swatch_pixels(w, h))
            continue
        if name == "artshadow.png":
            write_png(out_path(name), oneoffs.artshadow_pixels())
            continue
        sp = svg_path(name)
        os.makedirs(os.path.dirname(sp), exist_ok=True)
        if not is_hand_edited(sp):
            doc = build()
            if (doc.w, doc.h) != (w, h):
                sys.exit(f"render.py: {name}: builder made {doc.w}x{doc.h}, table says {w}x{h}")
            text = doc.text()
            old = None
            if os.path.exists(sp):
                with open(sp, encoding="utf-8") as f:
                    old = f.read()
            if old != text:
                with open(sp, "w", encoding="utf-8") as f:
                    f.write(text)
        jobs.append((name, w, h, sp))

    def render(job):
        name, w, h, sp = job
        subprocess.run([rsvg, "-w", str(w), "-h", str(h), "-o", out_path(name), sp], check=True)
        if optipng:
            subprocess.run([optipng, "-quiet", "-o2", "-strip", "all", out_path(name)],
                           check=True)

    with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        list(pool.map(render, jobs))
    if optipng:
        for special_name in ("swatch.png", "artshadow.png"):
            if only in special_name:
                subprocess.run([optipng, "-quiet", "-o2", "-strip", "all",
                                out_path(special_name)], check=True)

    bad = []
    total = 0
    for name, w, h, *_ in catalog.IMAGES:
        p = out_path(name)
        if not os.path.exists(p):
            bad.append(f"{name}: missing")
            continue
        total += os.path.getsize(p)
        if png_size(p) != (w, h):
            bad.append(f"{name}: {png_size(p)} instead of {(w, h)}")
    with open(os.path.join(HERE, "images.tsv"), "w", encoding="utf-8") as f:
        f.write("# name\twidth\theight\twhere used\tdescription\n")
        for name, w, h, where, desc, _ in sorted(catalog.IMAGES, key=lambda e: e[0]):
            f.write(f"{name}\t{w}\t{h}\t{where}\t{desc}\n")
    print(f"{len(catalog.IMAGES)} images, {total / 1024:.0f} KiB in {OUT_DIR}")
    if only in "icons/quorbel.svg":
        render_icons(rsvg, optipng)
    if bad:
        sys.exit("render.py: " + "; ".join(bad))


if __name__ == "__main__":
    main(sys.argv)
