#!/usr/bin/env python3
"""Draws the transform frame's cursors beside this script: cur38.cur, the
skew cursor (a slanted frame; the level tools use it too), and cur39.cur,
the perspective cursor (a trapezoid), each with a cross at the hot spot.
Run it again after a change and commit both files."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "shellui"))
import makeshellui as ui  # noqa: E402


def line(a, b):
    (x0, y0), (x1, y1) = a, b
    n = max(abs(x1 - x0), abs(y1 - y0), 1)
    return {(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n)) for i in range(n + 1)}


def outline(corners):
    pts = set()
    for i in range(4):
        pts |= line(corners[i], corners[(i + 1) % 4])
    return pts


def cross():
    return {(11, y) for y in range(6, 17)} | {(x, 11) for x in range(6, 17)}


def write(n, corners):
    body = cross() | outline(corners)
    ui.write_cursor(os.path.join(HERE, "cur%d.cur" % n), {p for p in body if ui.inside(p)}, set(), (11, 11))


if __name__ == "__main__":
    write(38, [(18, 16), (29, 16), (25, 28), (14, 28)])
    write(39, [(19, 16), (25, 16), (29, 28), (15, 28)])
