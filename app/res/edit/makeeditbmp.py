#!/usr/bin/python3
"""Draws the pictures of Merge Control's option area, 16 x 16 black on the
light-grey face: bitmap 235 (an eyedropper, picking a custom colour from
an image), 236 (a bar with a minus: a drag clears transparency) and 237
(a bar with a plus: a drag sets it). Written as 8-bit .bmp files beside
this script; run it after changing the pictures. Needs Pillow
(python3-pil)."""
import os

from PIL import Image, ImageDraw

FACE, INK = (192, 192, 192), (0, 0, 0)


def picture(draw):
    img = Image.new("RGB", (16, 16), FACE)
    draw(ImageDraw.Draw(img))
    return img.convert("P", palette=Image.ADAPTIVE, colors=16)


def dropper(d):
    d.line([(3, 12), (10, 5)], fill=INK, width=2)
    d.rectangle([10, 2, 13, 5], fill=INK)
    d.point([(2, 13)], fill=INK)


def bar(sign):
    def draw(d):
        d.rectangle([2, 6, 13, 9], outline=INK)
        d.line([(5, 12), (10, 12)], fill=INK)
        if sign == "+":
            d.line([(7, 10), (7, 14)], fill=INK)
    return draw


here = os.path.dirname(os.path.abspath(__file__))
for name, draw in (("pick235.bmp", dropper), ("dragclear236.bmp", bar("-")), ("dragset237.bmp", bar("+"))):
    picture(draw).save(os.path.join(here, name))
