#!/usr/bin/python3
"""Converts raw pixels through Pillow's ImageCms, as an independent check
of the colour kit (tests) and its yardstick (bench/color).

  imagecms.py SRC.ICC DST.ICC INMODE OUTMODE WIDTH HEIGHT IN.RAW OUT.RAW

INMODE and OUTMODE are RGB or CMYK (Pillow's CMYK: 0 is no ink). The
transform is built as ImageCms.buildTransform builds it (perceptual, no
flags); the seconds that applyTransform alone took are printed."""
import sys
import time

from PIL import Image, ImageCms


def main():
    src, dst, inmode, outmode, w, h, inpath, outpath = sys.argv[1:9]
    w, h = int(w), int(h)
    with open(inpath, "rb") as f:
        im = Image.frombytes(inmode, (w, h), f.read())
    t = ImageCms.buildTransform(ImageCms.getOpenProfile(src), ImageCms.getOpenProfile(dst), inmode, outmode,
                                renderingIntent=ImageCms.Intent.PERCEPTUAL)
    start = time.perf_counter()
    out = ImageCms.applyTransform(im, t)
    seconds = time.perf_counter() - start
    with open(outpath, "wb") as f:
        f.write(out.tobytes())
    print("%.6f" % seconds)


main()
