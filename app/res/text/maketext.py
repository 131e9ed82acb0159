#!/usr/bin/python3
"""Draws the text tool's resources and writes them beside this script:

  cur37.cur              cursor 37, the text tool's I-beam
(the menu button's bitmaps 81 and 181 are the map dialogs' option button,
drawn by tunemap/makemapbmp.py)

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



if __name__ == "__main__":
    ibeam()
