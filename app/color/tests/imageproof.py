#!/usr/bin/python3
"""The soft proof of raw RGB pixels through Pillow's ImageCms (LittleCMS),
as an independent check of the monitor transform: the pixels in the
monitor's space shown on it as the press would print them (perceptual,
the proof absolute colorimetric, soft-proofing).

  imageproof.py MONITOR.ICC PRESS.ICC WIDTH HEIGHT IN.RAW OUT.RAW"""
import sys

from PIL import Image, ImageCms


def main():
    monitor, press, w, h, inpath, outpath = sys.argv[1:7]
    with open(inpath, "rb") as f:
        im = Image.frombytes("RGB", (int(w), int(h)), f.read())
    m = ImageCms.getOpenProfile(monitor)
    t = ImageCms.buildProofTransform(m, m, ImageCms.getOpenProfile(press), "RGB", "RGB",
                                     renderingIntent=ImageCms.Intent.PERCEPTUAL,
                                     proofRenderingIntent=ImageCms.Intent.ABSOLUTE_COLORIMETRIC,
                                     flags=ImageCms.FLAGS["SOFTPROOFING"])
    with open(outpath, "wb") as f:
        f.write(ImageCms.applyTransform(im, t).tobytes())


main()
