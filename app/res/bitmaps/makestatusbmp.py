#!/usr/bin/python3
"""Draws the status bar's image-information button (bitmap 250): a raised
light-grey button with a blue "i", 16 x 14 pixels, written as an 8-bit
.bmp beside this script. Run it after changing the picture; the .bmp is
committed with it. Needs Pillow (python3-pil)."""
import os

from PIL import Image, ImageDraw

W, H = 16, 14
FACE, LIGHT, SHADOW, DARK = (192, 192, 192), (255, 255, 255), (128, 128, 128), (0, 0, 0)
BLUE = (0, 0, 128)


def draw():
    img = Image.new("RGB", (W, H), FACE)
    d = ImageDraw.Draw(img)
    d.line([(0, H - 1), (0, 0), (W - 1, 0)], fill=LIGHT)
    d.line([(1, H - 1), (W - 1, H - 1), (W - 1, 1)], fill=DARK)
    d.line([(2, H - 2), (W - 2, H - 2), (W - 2, 2)], fill=SHADOW)
    cx = W // 2 - 1
    d.rectangle([cx, 3, cx + 1, 4], fill=BLUE)         # the dot
    d.rectangle([cx, 6, cx + 1, 10], fill=BLUE)        # the stem
    d.line([(cx - 1, 6), (cx, 6)], fill=BLUE)          # its serif
    d.line([(cx - 1, 10), (cx + 2, 10)], fill=BLUE)    # its foot
    return img


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    draw().convert("P", palette=Image.ADAPTIVE, colors=16).save(os.path.join(here, "statinfo.bmp"))
