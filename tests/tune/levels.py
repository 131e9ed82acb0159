#!/usr/bin/env python3
"""The level dialogs' played results against their formulas, computed here.

  levels.py bc ORIGINAL SAVED BRIGHTNESS CONTRAST
      Brightness & Contrast on the master: the four levels of the
      brightness and contrast per cent, the identity stretched over the
      input range into the output range, applied to every channel.
  levels.py same ORIGINAL SAVED
      the saved image equals the original byte for byte.
"""
import sys

from PIL import Image, ImageChops


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def bc_levels(brightness, contrast):
    b, c = trunc_div(brightness * 128, 100), trunc_div(contrast * 128, 100)
    b, c = max(b, -127), max(c, -127)
    s, h, o, p = 0, 255, 0, 255
    if c >= 0:
        d = 255 - 2 * c
        s, h = c - b, 255 - c - b
        if s < 0:
            o, s = trunc_div(trunc_div(d, 2) - s * 255, d), 0
        if h > 255:
            p, h = 255 + trunc_div((255 - h) * 255 - trunc_div(d, 2), d), 255
    else:
        e = 255 - 2 * c
        o, p = b - c, 255 + c + b
        if o < 0:
            s, o = trunc_div(trunc_div(e, 2) - o * 255, e), 0
        if p > 255:
            h, p = 255 + trunc_div((255 - p) * 255 - trunc_div(e, 2), e), 255
    return [min(max(v, 0), 255) for v in (s, h, o, p)]


def level_table(lo, hi, os, oh):
    t, d = [0] * 256, hi - lo
    step, rem = (255 // d, 255 % d) if d > 0 else (0, 0)
    j, err = 0, d // 2 if d > 0 else 0
    for i in range(256):
        if i < lo:
            t[i] = os
        elif i > hi:
            t[i] = oh
        else:
            t[i] = os + (min(j, 255) * (oh - os) + 127) // 255
            j, err = j + step, err + rem
            if err > d:
                j, err = j + 1, err - d
    return t


def main():
    kind, orig, saved = sys.argv[1:4]
    a, b = Image.open(orig), Image.open(saved)
    assert a.size == b.size and a.mode == b.mode, (a.size, b.size, a.mode, b.mode)
    if kind == "same":
        assert a.tobytes() == b.tobytes(), "the saved image differs from the original"
    elif kind == "bc":
        table = level_table(*bc_levels(int(sys.argv[4]), int(sys.argv[5])))
        want = a.point(table * len(a.getbands()))
        box = ImageChops.difference(want, b).getbbox()
        assert box is None, f"differs from the reference in {box}"
    print(saved, "matches", kind)


main()
