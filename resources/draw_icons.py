#!/usr/bin/env python3
"""Draws the program's icon (16, 32, 48, 64, 128 and 256 px, and the same
picture as SVG for the scalable size) and the 48 px About logo with
ImageMagick: ascending bars on a dark tile, one bar lit as if being compared.
Run once from this folder; the PNGs and the SVG are committed."""
import subprocess

CONVERT = "convert-im6.q16"
TILE = "#1f3f76"
BAR = "#e9eef7"
LIT = "#f0a030"


def bar_rectangles(size, count, lit):
    """The bars of a `size` px icon as (x0, y0, x1, y1, colour), corners inclusive."""
    margin = max(2, size // 8)
    gap = max(1, size // 24)
    width = (size - 2 * margin - (count - 1) * gap) // count
    left = (size - (count * width + (count - 1) * gap)) // 2
    bottom = size - margin
    top = margin + size // 16
    rectangles = []
    for i in range(count):
        height = (bottom - top) * (i + 1) // count
        x0 = left + i * (width + gap)
        colour = LIT if i == lit else BAR
        rectangles.append((x0, bottom - height, x0 + width - 1, bottom - 1, colour))
    return rectangles


def bars(size, count, lit):
    shapes = []
    for x0, y0, x1, y1, colour in bar_rectangles(size, count, lit):
        shapes += ["-fill", colour, "-draw", f"rectangle {x0},{y0} {x1},{y1}"]
    return shapes


def svg(size, name, count, lit):
    """The picture of a `size` px tile as SVG: the same tile and bars, scalable."""
    radius = max(2, size // 6)
    shapes = [f'<rect x="0" y="0" width="{size}" height="{size}" rx="{radius}" ry="{radius}" fill="{TILE}"/>']
    for x0, y0, x1, y1, colour in bar_rectangles(size, count, lit):
        shapes.append(f'<rect x="{x0}" y="{y0}" width="{x1 - x0 + 1}" height="{y1 - y0 + 1}" fill="{colour}"/>')
    with open(name, "w", encoding="utf-8") as out:
        out.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" '
                  f'viewBox="0 0 {size} {size}">\n')
        out.write("".join(f"  {shape}\n" for shape in shapes))
        out.write("</svg>\n")


def tile(size, name, count, lit, colours=None):
    radius = max(2, size // 6)
    command = [CONVERT, "-size", f"{size}x{size}", "xc:none",
               "-fill", TILE, "-draw", f"roundrectangle 0,0 {size - 1},{size - 1} {radius},{radius}"]
    command += bars(size, count, lit)
    if colours:
        command += ["-colors", str(colours)]
    command += [f"PNG32:{name}" if not colours else name]
    subprocess.run(command, check=True)


tile(16, "icon_16.png", 4, 2)
tile(32, "icon_32.png", 5, 3)
tile(48, "icon_48.png", 6, 4)
tile(64, "icon_64.png", 7, 5)
tile(128, "icon_128.png", 8, 6)
tile(256, "icon_256.png", 8, 6)
svg(256, "icon.svg", 8, 6)
# The About box's logo: the same picture as a 16-colour image on the box's grey.
subprocess.run([CONVERT, "-size", "48x48", "xc:#efefef", "icon_48.png", "-composite",
                "-colors", "16", "PNG8:logo_48.png"], check=True)
