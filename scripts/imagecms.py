#!/usr/bin/python3
"""Converts raw pixels through Pillow's ImageCms, as an independent check
of the colour kit (tests) and its yardstick (bench/color).

  imagecms.py SRC.ICC DST.ICC INMODE OUTMODE WIDTH HEIGHT IN.RAW OUT.RAW [RUNS]

INMODE and OUTMODE are RGB or CMYK (Pillow's CMYK: 0 is no ink). The
transform is built as ImageCms.buildTransform builds it (perceptual, no
flags); the seconds that applyTransform alone took are printed, the best
of RUNS runs (1 when not given)."""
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
    runs = int(sys.argv[9]) if len(sys.argv) > 9 else 1
    seconds = None
    for _ in range(runs):
        start = time.perf_counter()
        out = ImageCms.applyTransform(im, t)
        took = time.perf_counter() - start
        seconds = took if seconds is None else min(seconds, took)
    with open(outpath, "wb") as f:
        f.write(out.tobytes())
    print("%.6f" % seconds)


main()
