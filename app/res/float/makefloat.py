#!/usr/bin/env python3
"""Draws the move tool's cursor over a view that can take the dragged
selection and writes it beside this script:

  drop.cur       cursor 44, the arrow with a filled frame and a plus: the
                 selection and its pixels go into the view under the pointer

Drawn as the selection cursors are (select/makeselect.py). Run it after
changing the picture; the file is committed with it.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "shellui"))
import makeshellui as ui  # noqa: E402


def rect(x0, y0, x1, y1):
    return {(x, y) for x in range(x0, x1 + 1) for y in range(y0, y1 + 1)}


def arrow():
    a = {(x, y) for x in range(ui.N) for y in range(ui.N) if 1 <= y <= 17 and 1 <= x <= 1 + (y - 1) * 2 // 3}
    return a | ui.thick_line(5, 13, 9, 21, 3)


def drop():
    frame = rect(12, 18, 24, 26)
    plus = rect(24, 26, 30, 26) | rect(27, 23, 27, 29)
    body = arrow() | frame | plus
    marks = rect(14, 20, 22, 24) - plus
    return body, marks


if __name__ == "__main__":
    body, marks = drop()
    body = {p for p in body if ui.inside(p)}
    ui.write_cursor(os.path.join(HERE, "drop.cur"), body, marks & body, (1, 1))
