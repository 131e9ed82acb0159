#!/usr/bin/python3
"""Draws the text tool's resources and writes them beside this script:

  cur37.cur              cursor 37, the text tool's I-beam
  menu24.bmp, menu16.bmp bitmaps 181 and 81, the Enter Text dialog's menu
                         button (a small arrow under a page), large and small

Needs Pillow (python3-pil). Run it after changing a picture; the files are
committed with it.
"""
import os
import sys

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "shellui"))
import makeshellui as ui  # noqa: E402

FACE, DARK = (192, 192, 192), (0, 0, 0)


def ibeam():
    body = {(15, y) for y in range(4, 27)}
    body |= {(x, 4) for x in range(12, 19) if x != 15} | {(x, 26) for x in range(12, 19) if x != 15}
    body |= {(x, 15) for x in range(13, 18)}
    ui.write_cursor(os.path.join(HERE, "cur37.cur"), {p for p in body if ui.inside(p)}, set(), (15, 15))


def menu_button(size, name):
    img = Image.new("RGB", (size, size), FACE)
    d = ImageDraw.Draw(img)
    m = size // 4
    d.rectangle([m, m - 1, size - m - 1, size // 2], outline=DARK)
    cx, top = size // 2, size // 2 + 2
    d.polygon([(cx - m, top), (cx + m, top), (cx, top + m)], fill=DARK)
    img.convert("P", palette=Image.ADAPTIVE, colors=16).save(os.path.join(HERE, name))


if __name__ == "__main__":
    ibeam()
    menu_button(24, "menu24.bmp")
    menu_button(16, "menu16.bmp")
