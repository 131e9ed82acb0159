#!/usr/bin/python3
"""Draws the bitmaps of the Tune dialogs' graphs: the option buttons 81
(small layout, 16 x 16) and 181 (24 x 24), a face with a small menu
arrow pointing down, and the vertical marker bars' markers 199 (marker 0,
black) and 198 (marker 1, white with a black edge), 14 x 19 arrows
pointing right at the curve with their tip on row 9, on white. Written as
8-bit .bmp files beside this script; run it after changing the pictures.
Needs Pillow (python3-pil)."""
import os

from PIL import Image, ImageDraw

FACE, INK, WHITE = (192, 192, 192), (0, 0, 0), (255, 255, 255)
HERE = os.path.dirname(os.path.abspath(__file__))


def option(n):
    img = Image.new("RGB", (n, n), FACE)
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, n - 1, n - 1], outline=INK)
    s = n // 4
    c = n // 2
    d.polygon([(c - s, c - s // 2), (c + s, c - s // 2), (c, c + s // 2 + 1)], fill=INK)
    return img


def marker(fill):
    img = Image.new("RGB", (14, 19), WHITE)
    d = ImageDraw.Draw(img)
    d.polygon([(0, 1), (13, 9), (0, 17)], fill=fill, outline=INK)
    return img


def save(img, name):
    img.convert("P", palette=Image.ADAPTIVE, colors=256).save(os.path.join(HERE, name))


save(option(16), "option81.bmp")
save(option(24), "option181.bmp")
save(marker(INK), "marker199.bmp")
save(marker(WHITE), "marker198.bmp")
