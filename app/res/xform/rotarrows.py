#!/usr/bin/env python3
"""Draws the direction icons of the Rotate dialog as 32 x 32, 16-colour
icon files: a three-quarter circle with an arrowhead, clockwise (rotcw.ico)
or counter-clockwise (rotccw.ico). Run it again after a change and commit
both files."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from makeicon import ico, BLACK, BLUE  # noqa: E402


def clockwise_arrow():
    px = [[None] * 32 for _ in range(32)]
    for step in range(0, 271 * 4):
        a = math.radians(step / 4.0 - 90)
        for r in (9.5, 10.0, 10.5, 11.0):
            x, y = int(round(16 + r * math.cos(a))), int(round(16 + r * math.sin(a)))
            px[y][x] = BLUE
    # The arrowhead at the end of the sweep (180 degrees past the top: the left).
    for d in range(0, 6):
        for k in range(-d, d + 1):
            y = 16 - 5 + d
            x = 5 + k
            if 0 <= x < 32 and 0 <= y < 32:
                px[y][x] = BLACK
    return px


def mirrored(px):
    return [list(reversed(row)) for row in px]


if __name__ == '__main__':
    here = os.path.dirname(os.path.abspath(__file__))
    cw = clockwise_arrow()
    with open(os.path.join(here, 'rotcw.ico'), 'wb') as f:
        f.write(ico(cw))
    with open(os.path.join(here, 'rotccw.ico'), 'wb') as f:
        f.write(ico(mirrored(cw)))
