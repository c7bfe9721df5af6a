#!/usr/bin/env python3
"""Draws the program's icon (16, 32 and 48 px) and the 48 px About logo with
ImageMagick: ascending bars on a dark tile, one bar lit as if being compared.
Run once from this folder; the PNGs are committed."""
import subprocess

CONVERT = "convert-im6.q16"
TILE = "#1f3f76"
BAR = "#e9eef7"
LIT = "#f0a030"


def bars(size, count, lit):
    margin = max(2, size // 8)
    gap = max(1, size // 24)
    width = (size - 2 * margin - (count - 1) * gap) // count
    left = (size - (count * width + (count - 1) * gap)) // 2
    bottom = size - margin
    top = margin + size // 16
    shapes = []
    for i in range(count):
        height = (bottom - top) * (i + 1) // count
        x0 = left + i * (width + gap)
        colour = LIT if i == lit else BAR
        shapes += ["-fill", colour, "-draw",
                   f"rectangle {x0},{bottom - height} {x0 + width - 1},{bottom - 1}"]
    return shapes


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
# The About box's logo: the same picture as a 16-colour image on the box's grey.
subprocess.run([CONVERT, "-size", "48x48", "xc:#efefef", "icon_48.png", "-composite",
                "-colors", "16", "PNG8:logo_48.png"], check=True)
