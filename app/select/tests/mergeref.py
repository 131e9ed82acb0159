#!/usr/bin/env python3
"""Reference blend of one floating pixel over one target pixel, as the
compositor's integer formulas define it.

Each input line: kind mode opacity coverage, then the target bytes, then
the floating bytes; for CMYK also the RGB conversions of target and
floating (three bytes each). kind is rgb, gray or cmyk. Each output line
is the resulting pixel's bytes; for CMYK Brightness Only it is "rgb"
followed by the blended RGB working colour, which the caller converts to
CMYK as the compositor does, or "keep" when the pixel keeps its bytes.
"""
import sys

GRAY_HUE = 0x7FFF


def lum(p):
    return (30 * p[0] + 59 * p[1] + 11 * p[2]) // 100


def opacity(op, a):
    return (op * a + 50) // 100


def mix(f, t, a):
    return f if a == 255 else (f * a + t * (256 - a) + 128) >> 8


def to_hsb(p):
    r, g, b = p[0], p[1], p[2]
    if r < b:
        lo, hi, hi_is, mid_is = r, b, 'b', 'r'
    else:
        hi, lo, hi_is, mid_is = r, b, 'r', 'b'
    if g < lo:
        mid, lo = lo, g
    elif g > hi:
        mid, mid_is, hi, hi_is = hi, hi_is, g, 'g'
    else:
        mid, mid_is = g, 'g'
    d = hi - lo
    if d == 0:
        return [GRAY_HUE, 0, hi]
    sat = (255 * d + hi // 2) // hi

    def part(x):
        return (60 * x + d // 2) // d

    if hi_is == 'r':
        hue = 300 + part(hi - mid) if mid_is == 'b' else part(mid - lo)
    elif hi_is == 'g':
        hue = 60 + part(hi - mid) if mid_is == 'r' else 120 + part(mid - lo)
    else:
        hue = 180 + part(hi - mid) if mid_is == 'g' else 240 + part(mid - lo)
    return [min(hue, 359), sat, hi]


def clamp(v):
    return max(0, min(255, v))


def from_hsb(h):
    hue, s, v = h
    if s == 0 or hue == GRAY_HUE:
        return [clamp(v)] * 3
    sector, f = hue // 60, hue % 60
    c = (s * v + 127) // 255
    m = v - c
    x = (f * c + 30) // 60
    rgb = {1: (v - x, v, m), 2: (m, v, m + x), 3: (m, v - x, v),
           4: (m + x, m, v), 5: (v, m, v - x)}.get(sector, (v, m + x, m))
    return [clamp(k) for k in rgb]


def replace_hsb(mode, t, f):
    th, fh = to_hsb(t), to_hsb(f)
    if mode == 5:
        th[2] = fh[2]
    else:
        th[0] = fh[0]
        if mode == 4:
            th[1] = fh[1]
    return from_hsb(th)


def add_sub(mode, op, a, t, f):
    if op < 100:
        a = opacity(op, a)
    out = []
    for tk, fk in zip(t, f):
        v = (fk * a + 127) // 255 if a < 255 else fk
        out.append(min(255, tk + v) if mode == 6 else max(0, tk - v))
    return out


def rgb(mode, op, a, t, f):
    if mode == 0 and not lum(f) < lum(t):
        return t
    if mode == 1 and not lum(f) > lum(t):
        return t
    if mode in (3, 4, 5):
        f = replace_hsb(mode, t, f)
    if mode in (6, 7):
        return add_sub(mode, op, a, t, f)
    if mode > 7:
        return t
    if op != 100:
        a = opacity(op, a)
    return [mix(fk, tk, a) for fk, tk in zip(f, t)]


def gray(mode, op, a, t, f):
    if mode == 0 and not f < t or mode not in (0, 2) and not f > t:
        return [t]
    if op != 100:
        a = opacity(op, a)
    return [mix(f, t, a)]


def cmyk(mode, op, a, t, f, trgb, frgb):
    hsb = mode in (3, 4, 5)
    if hsb and t == f:
        return 'keep', t
    if mode in (6, 7):
        if op < 100:
            a = opacity(op, a)
        out = []
        for tk, fk in zip(t, f):
            ink = 255 - fk
            if a < 255:
                ink = (ink * a + 127) // 255
            have = 255 - tk
            out.append(255 - (min(255, have + ink) if mode == 6 else max(0, have - ink)))
        return 'px', out
    if mode > 7:
        return 'keep', t
    if mode in (3, 4):
        tw, fw = t[:3], f[:3]
    else:
        tw, fw = trgb, frgb
    if mode == 0 and not lum(fw) < lum(tw) or mode == 1 and not lum(fw) > lum(tw):
        return 'keep', t
    if op != 100:
        a = opacity(op, a)
    if not hsb:
        return 'px', [mix(fk, tk, a) for fk, tk in zip(f, t)]
    fw = replace_hsb(mode, tw, fw)
    w = [mix(fk, tk, a) for fk, tk in zip(fw, tw)]
    if mode == 5:
        return 'rgb', w
    return 'px', w + [t[3]]


def main():
    for line in sys.stdin:
        v = line.split()
        if not v:
            continue
        kind, mode, op, a = v[0], int(v[1]), int(v[2]), int(v[3])
        b = [int(x) for x in v[4:]]
        n = {'rgb': 3, 'gray': 1, 'cmyk': 4}[kind]
        t, f = b[:n], b[n:2 * n]
        if a == 0:
            out = ('keep', t) if kind == 'cmyk' else ('px', t)
        elif kind == 'rgb':
            out = ('px', rgb(mode, op, a, t, f))
        elif kind == 'gray':
            out = ('px', gray(mode, op, a, t[0], f[0]))
        else:
            out = cmyk(mode, op, a, t, f, b[2 * n:2 * n + 3], b[2 * n + 3:2 * n + 6])
        tag, px = out
        print(' '.join(['rgb' if tag == 'rgb' else 'px'] + [str(x) for x in (t if tag == 'keep' else px)]))


main()
