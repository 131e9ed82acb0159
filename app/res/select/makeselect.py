#!/usr/bin/env python3
"""Draws the cursors of the selection tools and writes them beside this
script:

  new.cur        cursor 12, the cross-hair of a new selection
  add.cur        cursor 13, the cross-hair with a plus: add
  subtract.cur   cursor 14, the cross-hair with a minus: subtract
  intersect.cur  cursor 42, the cross-hair with a cross: intersect
  marquee.cur    cursor 11, the arrow with a dashed frame: moving the marquee
  move.cur       cursor 10, the arrow with a filled frame: moving the selection

They are drawn as the shell's are (shellui/makeshellui.py). Run it after
changing a picture; the files are committed with it.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "shellui"))
import makeshellui as ui  # noqa: E402


def hair():
    body = {(11, y) for y in range(1, 22) if not 9 <= y <= 13}
    body |= {(x, 11) for x in range(1, 22) if not 9 <= x <= 13}
    return body


def sign(kind):
    plus = ui.rect(22, 25, 30, 25) | ui.rect(26, 21, 26, 29)
    minus = ui.rect(22, 25, 30, 25)
    cross = {(22 + i, 21 + i) for i in range(9)} | {(30 - i, 21 + i) for i in range(9)}
    return {"add": plus, "subtract": minus, "intersect": cross}.get(kind, set())


def arrow():
    a = {(x, y) for x in range(ui.N) for y in range(ui.N) if 1 <= y <= 17 and 1 <= x <= 1 + (y - 1) * 2 // 3}
    return a | ui.thick_line(5, 13, 9, 21, 3)


def frame(dashed):
    edge = ui.rect(14, 20, 28, 20) | ui.rect(14, 29, 28, 29) | ui.rect(14, 20, 14, 29) | ui.rect(28, 20, 28, 29)
    if dashed:
        edge = {(x, y) for (x, y) in edge if (x + y) % 4 < 2}
    return edge


def cursors():
    out = []
    for name in ("new", "add", "subtract", "intersect"):
        body = hair() | sign(name)
        out.append((name, body, set(), (11, 11)))
    out.append(("marquee", arrow() | frame(True), {(1, y) for y in range(1, 18)}, (1, 1)))
    out.append(("move", arrow() | ui.rect(14, 20, 28, 29), ui.rect(16, 22, 26, 27), (1, 1)))
    return out


if __name__ == "__main__":
    for name, body, marks, hot in cursors():
        body = {p for p in body if ui.inside(p)}
        ui.write_cursor(os.path.join(HERE, name + ".cur"), body, marks & body, hot)
