#!/usr/bin/env python3
"""The level dialogs' played results against their formulas, computed here.

  levels.py bc ORIGINAL SAVED BRIGHTNESS CONTRAST
      Brightness & Contrast on the master: the four levels of the
      brightness and contrast per cent, the identity stretched over the
      input range into the output range, applied to every channel.
  levels.py gamma ORIGINAL SAVED SHOWN [auto]
      a gamma field of SHOWN (the exponent its reciprocal) on the master,
      over the histogram's first to last value with auto.
  levels.py poster ORIGINAL SAVED LEVELS
      every channel reduced to LEVELS evenly spaced levels.
  levels.py warmer ORIGINAL SAVED
      more red and less green and blue on average.
  levels.py huesat ORIGINAL SAVED SHIFT CHANGE
      every hue turned by SHIFT degrees and the saturation changed by
      CHANGE per cent, in the editor's integer HSB, and within a step or
      two of the same change through colorsys's floating-point HSV.
  levels.py same ORIGINAL SAVED
      the saved image equals the original byte for byte.
"""
import colorsys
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


def gamma_table(exponent):
    if exponent == 1.0:
        return list(range(256))
    return [int((i * (1.0 / 255.0)) ** exponent * 255.0) for i in range(256)]


def level_table(lo, hi, os, oh, source=None):
    source = source or list(range(256))
    t, d = [0] * 256, hi - lo
    step, rem = (255 // d, 255 % d) if d > 0 else (0, 0)
    j, err = 0, d // 2 if d > 0 else 0
    for i in range(256):
        if i < lo:
            t[i] = os
        elif i > hi:
            t[i] = oh
        else:
            t[i] = os + (source[min(j, 255)] * (oh - os) + 127) // 255
            j, err = j + step, err + rem
            if err > d:
                j, err = j + 1, err - d
    return t


def rgb_to_hsb(r, g, b):
    """The editor's integer HSB: hue 0..360 (360 stands for 0, the fast
    form), None for a gray; saturation and brightness 0..255."""
    if r < b:
        lo, hi, lo_c, hi_c = r, b, "r", "b"
    else:
        lo, hi, lo_c, hi_c = b, r, "b", "r"
    if g < lo:
        mid, mid_c, lo, lo_c = lo, lo_c, g, "g"
    elif g > hi:
        mid, mid_c, hi, hi_c = hi, hi_c, g, "g"
    else:
        mid, mid_c = g, "g"
    delta = hi - lo
    if delta == 0:
        return None, 0, hi
    sat = (255 * delta + hi // 2) // hi

    def ramp(x):
        return (60 * x + delta // 2) // delta

    hue = {
        ("r", "b"): 300 + ramp(hi - mid), ("r", "g"): ramp(mid - lo),
        ("g", "r"): 60 + ramp(hi - mid), ("g", "b"): 120 + ramp(mid - lo),
        ("b", "g"): 180 + ramp(hi - mid), ("b", "r"): 240 + ramp(mid - lo),
    }[(hi_c, mid_c)]
    return hue, sat, hi


def hsb_to_rgb(hue, sat, v):
    if sat == 0 or hue is None:
        return v, v, v
    if hue < 0:
        hue += 360
    elif hue > 360:
        hue -= 360
    sector, f = divmod(hue, 60)
    c = (sat * v + 127) // 255
    m = v - c
    x = (f * c + 30) // 60
    return {
        1: (v - x, v, m), 2: (m, v, m + x), 3: (m, v - x, v),
        4: (m + x, m, v), 5: (v, m, v - x),
    }.get(sector, (v, m + x, m))


def huesat_exact(rgb, shift, change):
    hue, sat, v = rgb_to_hsb(*rgb)
    if hue is not None:
        hue += shift
    sat = min(255, max(0, sat + trunc_div(change * 255, 100)))
    return hsb_to_rgb(hue, sat, v)


def huesat_float(rgb, shift, change):
    h, s, v = colorsys.rgb_to_hsv(*(c / 255 for c in rgb))
    s = min(1.0, max(0.0, s + change / 100))
    out = colorsys.hsv_to_rgb((h + shift / 360) % 1.0, s, v)
    return tuple(round(c * 255) for c in out)


def check_huesat(a, b, shift, change):
    exact = {}
    worst = 0
    for was, got in zip(a.getdata(), b.getdata()):
        if was not in exact:
            exact[was] = huesat_exact(was, shift, change)
            far = huesat_float(was, shift, change)
            worst = max(worst, max(abs(p - q) for p, q in zip(exact[was], far)))
        assert got == exact[was], f"{was} became {got}, the integer HSB gives {exact[was]}"
    # Two rounded integer conversions stay close to the exact ones.
    assert worst <= 3, f"the integer HSB is {worst} from colorsys's"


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
    elif kind == "gamma":
        exponent = 1.0 / float(sys.argv[4])
        lo, hi = 0, 255
        if len(sys.argv) > 5:
            values = [v for v, n in enumerate(a.convert("L").histogram()) if n]
            lo, hi = values[0], values[-1]
        table = level_table(lo, hi, 0, 255, gamma_table(exponent))
        want = a.point(table * len(a.getbands()))
        box = ImageChops.difference(want, b).getbbox()
        assert box is None, f"differs from the reference in {box}"
    elif kind == "poster":
        n = int(sys.argv[4])
        table = [((n - 1) // 2 + (n * i // 256) * 255) // (n - 1) for i in range(256)]
        want = a.point(table * len(a.getbands()))
        box = ImageChops.difference(want, b).getbbox()
        assert box is None, f"differs from the reference in {box}"
    elif kind == "huesat":
        check_huesat(a.convert("RGB"), b.convert("RGB"), int(sys.argv[4]), int(sys.argv[5]))
    elif kind == "warmer":
        from PIL import ImageStat
        ma, mb = ImageStat.Stat(a).mean, ImageStat.Stat(b).mean
        assert mb[0] > ma[0] and mb[1] < ma[1] and mb[2] < ma[2], (ma, mb)
    print(saved, "matches", kind)


main()
