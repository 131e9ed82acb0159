#!/usr/bin/env python3
"""Draws the pictures of the view windows' size-box corner and writes them
beside this script:

  cornerbig.bmp    bitmap 248, 13 x 13
  cornersmall.bmp  bitmap 249, 9 x 9, for cramped corners

Each is a page outline on light grey with the shown part marked in dark
blue, 4 bits per pixel. Run it after changing the picture; the files are
committed with it.
"""
import os
import struct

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


if __name__ == "__main__":
    write_bmp(os.path.join(HERE, "cornerbig.bmp"), picture(13))
    write_bmp(os.path.join(HERE, "cornersmall.bmp"), picture(9))
