#!/usr/bin/python3
"""Draws the Tool Ribbon's bitmaps and writes them beside this script:

  view32.bmp, view24.bmp     bitmaps 211 and 212, the right square (the
                             View menu's Show/Hide popup): a small window
  float32.bmp, float24.bmp   bitmaps 238 and 239, a panel with two rows
  lock.bmp                   bitmap 592, the size lock: a padlock

Needs Pillow (python3-pil). Run it after changing a picture; the files are
committed with it.
"""
import os

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
FACE, LIGHT, SHADOW, DARK, BLUE = (192, 192, 192), (255, 255, 255), (128, 128, 128), (0, 0, 0), (0, 0, 128)


def window(s):
    img = Image.new("RGB", (s, s), FACE)
    d = ImageDraw.Draw(img)
    m = s // 6
    d.rectangle([m, m, s - m - 1, s - m - 1], fill=LIGHT, outline=DARK)
    d.rectangle([m, m, s - m - 1, m + s // 6], fill=BLUE, outline=DARK)
    return img


def panel(s):
    img = Image.new("RGB", (s, s), FACE)
    d = ImageDraw.Draw(img)
    m = s // 6
    d.rectangle([m, m, s - m - 1, s - m - 1], fill=FACE, outline=DARK)
    for y in (s // 3, s // 2 + 2):
        d.line([(m + 2, y), (s - m - 3, y)], fill=SHADOW)
    return img


def lock():
    img = Image.new("RGB", (12, 12), FACE)
    d = ImageDraw.Draw(img)
    d.arc([3, 0, 8, 7], 180, 360, fill=DARK)
    d.rectangle([2, 5, 9, 11], fill=DARK)
    return img


def save(img, name):
    img.convert("P", palette=Image.ADAPTIVE, colors=16).save(os.path.join(HERE, name))


if __name__ == "__main__":
    save(window(32), "view32.bmp")
    save(window(24), "view24.bmp")
    save(panel(32), "float32.bmp")
    save(panel(24), "float24.bmp")
    save(lock(), "lock.bmp")
