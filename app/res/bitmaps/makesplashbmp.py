#!/usr/bin/python3
"""Draws the splash screen's two plates, 212 x 91 pixels, written as 8-bit
.bmp files beside this script: bitmap 252 (splash252.bmp), shown while the
start-up countdown runs, a sunken light-grey plate with three dim dots;
bitmap 251 (splash251.bmp), drawn over it when the splash may be closed,
the same plate raised with the three dots lit. Run it after changing the
pictures; the .bmp files are committed with it. Needs Pillow
(python3-pil)."""
import os

from PIL import Image, ImageDraw

W, H = 212, 91
FACE, LIGHT, SHADOW, DARK = (192, 192, 192), (255, 255, 255), (128, 128, 128), (0, 0, 0)
DIM, LIT = (160, 160, 160), (0, 0, 128)


def plate(raised):
    img = Image.new("RGB", (W, H), FACE)
    d = ImageDraw.Draw(img)
    top, bottom = (LIGHT, DARK) if raised else (SHADOW, LIGHT)
    d.line([(0, H - 1), (0, 0), (W - 1, 0)], fill=top)
    d.line([(1, H - 1), (W - 1, H - 1), (W - 1, 1)], fill=bottom)
    for k in range(3):
        x = W // 2 - 30 + 30 * k
        d.ellipse([x - 5, H // 2 - 5, x + 5, H // 2 + 5], fill=LIT if raised else DIM)
    return img


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for name, raised in (("splash252.bmp", False), ("splash251.bmp", True)):
        plate(raised).convert("P", palette=Image.ADAPTIVE, colors=16).save(os.path.join(here, name))
