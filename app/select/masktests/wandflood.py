#!/usr/bin/python3
"""The 8-connected region of pixels similar to a seed, by breadth-first
search over an image Pillow reads; written as a PGM mask (255 in the
region). Similarity is a point sample's tolerance: per channel for rgb and
gray, by hue, saturation or brightness (percent, hue in degrees) for the
HSB models.

usage: wandflood.py IMAGE X Y MODEL TOLERANCE OUT.pgm
MODEL: rgb, gray, hue, sat, bri"""
import sys
from collections import deque

from PIL import Image


def hsb(r, g, b):
    mx, mn = max(r, g, b), min(r, g, b)
    d = mx - mn
    bri = (mx * 100 + 127) // 255
    if d == 0:
        return None, 0, bri
    s = d * 255 // mx
    sat = (s * 100 + 127) // 255
    if b > r:
        big, small, bigc, midc = b, r, 2, 0
    else:
        big, small, bigc, midc = r, b, 0, 2
    if g < small:
        mid, small = small, g
    elif g > big:
        mid, midc, big, bigc = big, bigc, g, 1
    else:
        mid, midc = g, 1
    h = lambda x: int(x / d * 60.0 + 0.5) & 0xFF
    hue = {(0, 1): h(mid - small), (0, 2): 300 + h(big - mid), (1, 0): 60 + h(big - mid),
           (1, 2): 120 + h(mid - small), (2, 1): 180 + h(big - mid), (2, 0): 240 + h(mid - small)}[(bigc, midc)]
    return min(max(hue, 0), 359), sat, bri


def main():
    path, x0, y0, model, tol, out = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], int(sys.argv[5]), sys.argv[6]
    im = Image.open(path)
    im = im.convert("L" if model == "gray" else "RGB")
    w, h = im.size
    px = im.load()
    seed = px[x0, y0]

    if model == "gray":
        similar = lambda p: abs(p - seed) <= tol
    elif model == "rgb":
        similar = lambda p: all(abs(a - b) <= tol for a, b in zip(p, seed))
    else:
        sh, ss, sb = hsb(*seed)
        if model == "sat":
            similar = lambda p: abs(hsb(*p)[1] - ss) <= tol
        elif model == "bri":
            similar = lambda p: abs(hsb(*p)[2] - sb) <= tol
        else:  # hue only: grays compare by red level within the hue tolerance as levels
            glev = (tol * 100 + 179) // 359

            def similar(p):
                hh = hsb(*p)[0]
                if hh is None:
                    return sh is None and abs(p[0] - seed[0]) <= glev
                if sh is None:
                    return False
                dist = min(abs(hh - sh), 360 - abs(hh - sh))
                return dist <= tol

    mask = bytearray(w * h)
    mask[y0 * w + x0] = 255
    queue = deque([(x0, y0)])
    while queue:
        x, y = queue.popleft()
        for dy in (-1, 0, 1):
            for dx in (-1, 0, 1):
                nx, ny = x + dx, y + dy
                if 0 <= nx < w and 0 <= ny < h and not mask[ny * w + nx] and similar(px[nx, ny]):
                    mask[ny * w + nx] = 255
                    queue.append((nx, ny))
    with open(out, "wb") as f:
        f.write(b"P5\n%d %d\n255\n" % (w, h))
        f.write(bytes(mask))


main()
