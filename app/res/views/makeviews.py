#!/usr/bin/env python3
"""Draws the pictures of the view windows and writes them beside this
script:

  cornerbig.bmp    bitmap 248, 13 x 13
  cornersmall.bmp  bitmap 249, 9 x 9, for cramped corners
  swatch.cur       cursor 16, the arrow with a swatch: the picture of the
                   Color Palette window is not painted on
  paint.cur        cursor 24, the painting tools' outline with its centre
  refuse.cur       cursor 45, the barred circle: the pad cannot be used

The corners are a page outline on light grey with the shown part marked in
dark blue, 4 bits per pixel; the cursors are drawn as the shell's are
(shellui/makeshellui.py). Run it after changing a picture; the files are
committed with it.
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FACE, DARK, MARK = 7, 0, 4
PALETTE = [(0, 0, 0)] * 16
PALETTE[FACE] = (192, 192, 192)
PALETTE[MARK] = (0, 0, 128)


def picture(side):
    inner = side // 3
    rows = []
    for y in range(side):
        row = []
        for x in range(side):
            edge = x in (1, side - 2) or y in (1, side - 2)
            inside = 1 <= x <= side - 2 and 1 <= y <= side - 2
            marked = inner <= x <= side - 1 - inner and inner <= y <= side - 1 - inner
            row.append(MARK if marked else DARK if edge and inside else FACE)
        rows.append(row)
    return rows


def write_bmp(path, rows):
    width, height = len(rows[0]), len(rows)
    stride = ((width * 4 + 31) // 32) * 4
    data = bytearray()
    for row in reversed(rows):
        line = bytearray(stride)
        for x, v in enumerate(row):
            line[x // 2] |= v << 4 if x % 2 == 0 else v
        data += line
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    offset = 14 + 40 + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(data), 2835, 2835, 16, 16)
    with open(path, "wb") as f:
        f.write(header + info + table + data)


def cursors():
    sys.path.insert(0, os.path.join(HERE, "..", "shellui"))
    import makeshellui as ui

    arrow = {(x, y) for x in range(ui.N) for y in range(ui.N) if 1 <= y <= 17 and 1 <= x <= 1 + (y - 1) * 2 // 3}
    arrow |= ui.thick_line(5, 13, 9, 21, 3)
    swatch = ui.rect(15, 18, 27, 28)
    swatch_marks = ui.rect(15, 18, 27, 18) | ui.rect(15, 28, 27, 28) | ui.rect(15, 18, 15, 28) | ui.rect(27, 18, 27, 28)
    swatch_marks |= ui.rect(18, 21, 24, 25)
    outline = ui.ring(15, 15, 7, 9)
    centre = ui.rect(15, 15, 15, 15)
    barred = ui.disk(15, 15, 12)
    bar = ui.thick_line(7, 7, 23, 23, 3) & barred
    return [("swatch", arrow | swatch, swatch_marks | {(1, y) for y in range(1, 18)}, (1, 1)),
            ("paint", outline | centre, centre, (15, 15)),
            ("refuse", barred, ui.ring(15, 15, 9, 12) | bar, (15, 15))]


if __name__ == "__main__":
    write_bmp(os.path.join(HERE, "cornerbig.bmp"), picture(13))
    write_bmp(os.path.join(HERE, "cornersmall.bmp"), picture(9))
    sys.dont_write_bytecode = True
    for name, body, marks, hot in cursors():
        import makeshellui as ui
        body = {p for p in body if ui.inside(p)}
        ui.write_cursor(os.path.join(HERE, name + ".cur"), body, marks & body, hot)
