#!/usr/bin/python3
"""Draws the gradient page's pictures and writes them beside this script:

  shapes.bmp    bitmap 599, the five shape buttons side by side (16 x 12
                each): linear, circular, elliptical, square, rectangular,
                each a small gradient from black to white
  hsbup.ico     icon 4, after the first "HSB " entry: an arrow right
  hsbdown.ico   icon 3, after the second: an arrow left (32 x 32, 16
                colours, the arrow in the top 9 rows so that it fits a
                list entry; the rest transparent)

Needs Pillow (python3-pil). Run it after changing a picture; the files are
committed with it.
"""
import math
import os
import sys

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from makeicon import ico, BLACK  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 16, 12


def shade(d):
    v = max(0, min(255, int(255 * d)))
    return (v, v, v)


def shape(kind):
    img = Image.new("RGB", (W, H), (192, 192, 192))
    px = img.load()
    cx, cy = (W - 1) / 2, (H - 1) / 2
    for y in range(1, H - 1):
        for x in range(1, W - 1):
            if kind == 0:
                d = (x - 1) / (W - 3)
            elif kind == 1:
                d = math.hypot(x - cx, y - cy) / 6.0
            elif kind == 2:
                d = math.hypot((x - cx) / 7.0, (y - cy) / 5.0)
            elif kind == 3:
                d = max(abs(x - cx), abs(y - cy)) / 5.0
            else:
                d = max(abs(x - cx) / 7.0, abs(y - cy) / 5.0)
            if d <= 1.0:
                px[x, y] = shade(d)
    return img


def arrow(right):
    px = [[None] * 32 for _ in range(32)]
    for x in range(1, 13):
        px[4][x] = BLACK
    for k in range(4):
        x = 12 - k if right else 1 + k
        for y in range(4 - k, 5 + k):
            px[y][x] = BLACK
    return ico(px)


def main():
    strip = Image.new("RGB", (W * 5, H), (192, 192, 192))
    for k in range(5):
        strip.paste(shape(k), (k * W, 0))
    strip.save(os.path.join(HERE, "shapes.bmp"))
    for name, right in (("hsbup.ico", True), ("hsbdown.ico", False)):
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(arrow(right))


main()
