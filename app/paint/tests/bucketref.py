#!/usr/bin/python3
"""The bucket fill's reference: Pillow's ImageDraw.floodfill of a colour
from a seed with a threshold, on an image Pillow reads (RGB, or L for
gray); the result written as a PPM or PGM.

usage: bucketref.py IMAGE X Y THRESH R G B OUT"""
import sys

from PIL import Image, ImageDraw


def main():
    path, x, y, thresh = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    colour = tuple(int(v) for v in sys.argv[5:8])
    out = sys.argv[8]
    im = Image.open(path)
    gray = im.mode in ("L", "P") and out.endswith(".pgm")
    im = im.convert("L" if gray else "RGB")
    fill = (299 * colour[0] + 587 * colour[1] + 114 * colour[2]) // 1000 if gray else colour
    ImageDraw.floodfill(im, (x, y), fill, thresh=thresh)
    im.save(out)


main()
