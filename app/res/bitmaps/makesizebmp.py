#!/usr/bin/python3
"""Draws the size pictures of the crop and image size fields: bitmap 242
(four 21 x 21 pictures) and bitmap 243 (the same four at 19 x 19), left to
right: the left edge (an arrow onto a bar at the left), the top edge (an
arrow onto a bar at the top), the width (a horizontal double arrow between
bars) and the height (a vertical double arrow between bars), black on the
light-grey face. Written as 8-bit .bmp files beside this script; run it
after changing the pictures. Needs Pillow (python3-pil)."""
import os

from PIL import Image, ImageDraw

FACE, INK = (192, 192, 192), (0, 0, 0)


def arrow_h(d, x0, x1, y, s, left, right):
    d.line([(x0, y), (x1, y)], fill=INK)
    if left:
        d.polygon([(x0, y), (x0 + s, y - s), (x0 + s, y + s)], fill=INK)
    if right:
        d.polygon([(x1, y), (x1 - s, y - s), (x1 - s, y + s)], fill=INK)


def arrow_v(d, y0, y1, x, s, up, down):
    d.line([(x, y0), (x, y1)], fill=INK)
    if up:
        d.polygon([(x, y0), (x - s, y0 + s), (x + s, y0 + s)], fill=INK)
    if down:
        d.polygon([(x, y1), (x - s, y1 - s), (x + s, y1 - s)], fill=INK)


def draw(n):
    img = Image.new("RGB", (4 * n, n), FACE)
    d = ImageDraw.Draw(img)
    m, c, s = 3, n // 2, n // 5
    # left edge: a bar at the left, an arrow pointing onto it
    d.line([(m, m), (m, n - 1 - m)], fill=INK)
    arrow_h(d, m + 1, n - 1 - m, c, s, True, False)
    # top edge: a bar at the top, an arrow pointing onto it
    x = n
    d.line([(x + m, m), (x + n - 1 - m, m)], fill=INK)
    arrow_v(d, m + 1, n - 1 - m, x + c, s, True, False)
    # width: bars at both sides, a double arrow between them
    x = 2 * n
    d.line([(x + m - 1, m), (x + m - 1, n - 1 - m)], fill=INK)
    d.line([(x + n - m, m), (x + n - m, n - 1 - m)], fill=INK)
    arrow_h(d, x + m, x + n - 1 - m, c, s, True, True)
    # height: bars at top and bottom, a double arrow between them
    x = 3 * n
    d.line([(x + m, m - 1), (x + n - 1 - m, m - 1)], fill=INK)
    d.line([(x + m, n - m), (x + n - 1 - m, n - m)], fill=INK)
    arrow_v(d, m, n - 1 - m, x + c, s, True, True)
    return img


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for name, n in (("size21.bmp", 21), ("size19.bmp", 19)):
        draw(n).convert("P", palette=Image.ADAPTIVE, colors=16).save(os.path.join(here, name))
