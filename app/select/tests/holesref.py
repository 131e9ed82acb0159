"""Reference fill of a mask's holes: pixels of 128 and above are the
regions; everything 4-connected to the outside (flooded by Pillow from a
corner of a one-pixel padding) stays 0, the rest becomes 255.
Usage: holesref.py in.pgm out.pgm"""
import sys
from PIL import Image, ImageDraw, ImageOps

src = Image.open(sys.argv[1]).convert("L").point(lambda v: 255 if v >= 128 else 0)
w, h = src.size
pad = Image.new("L", (w + 2, h + 2), 0)
pad.paste(src, (1, 1))
ImageDraw.floodfill(pad, (0, 0), 128)
out = pad.crop((1, 1, w + 1, h + 1)).point(lambda v: 0 if v == 128 else 255)
out.save(sys.argv[2])
