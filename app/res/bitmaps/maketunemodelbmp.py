#!/usr/bin/python3
"""Draws the colour-model button of the adjustment dialogs' read-out
(bitmap 239): a raised light-grey button with three small red, green and
blue squares, 20 x 12 pixels, written as an 8-bit .bmp beside this
script. Run it after changing the picture; the .bmp is committed with it.
Needs Pillow (python3-pil)."""
import os

from PIL import Image, ImageDraw

W, H = 20, 12
FACE, LIGHT, SHADOW, DARK = (192, 192, 192), (255, 255, 255), (128, 128, 128), (0, 0, 0)


def draw():
    img = Image.new("RGB", (W, H), FACE)
    d = ImageDraw.Draw(img)
    d.line([(0, H - 1), (0, 0), (W - 1, 0)], fill=LIGHT)
    d.line([(1, H - 1), (W - 1, H - 1), (W - 1, 1)], fill=DARK)
    d.line([(2, H - 2), (W - 2, H - 2), (W - 2, 2)], fill=SHADOW)
    for k, colour in enumerate([(255, 0, 0), (0, 160, 0), (0, 0, 255)]):
        d.rectangle([3 + 5 * k, 3, 6 + 5 * k, 7], fill=colour)
    return img


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    draw().convert("P", palette=Image.ADAPTIVE, colors=16).save(os.path.join(here, "tunemodel.bmp"))
