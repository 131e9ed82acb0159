"""Pillow's polygon (fill and outline) of the given points.
Usage: polyref.py width height x0 y0 x1 y1 ... out.pgm"""
import sys
from PIL import Image, ImageDraw

w, h = int(sys.argv[1]), int(sys.argv[2])
nums = [int(v) for v in sys.argv[3:-1]]
img = Image.new("L", (w, h), 0)
ImageDraw.Draw(img).polygon(list(zip(nums[0::2], nums[1::2])), fill=255, outline=255)
img.save(sys.argv[-1])
