#!/usr/bin/env python3
"""Draws the resources of the shell's user-interface helpers and writes
them beside this script:

  pattern.bmp   bitmap 200, the 8 x 8 "Diagonal Pattern" of the MDI background
  zoomout.cur   cursor 15, the zoom-out glass
  zoomin.cur    cursor 36, the zoom-in glass

Cursors are 32 x 32 monochrome: each shape is a white body with a black
edge, so that it shows on any image, plus black marks inside. Run it after
changing a picture; the files are committed with it.
"""
import os
import struct

N = 32
HERE = os.path.dirname(os.path.abspath(__file__))


def write_pattern(path):
    """8 x 8, 4 bits: light-grey diagonals on grey."""
    palette = [(0, 0, 0)] * 16
    palette[7] = (192, 192, 192)
    palette[8] = (128, 128, 128)
    rows = [[7 if (x + y) % 4 == 0 else 8 for x in range(8)] for y in range(8)]
    data = bytearray()
    for row in reversed(rows):
        line = bytearray(4)
        for x, v in enumerate(row):
            line[x // 2] |= v << 4 if x % 2 == 0 else v
        data += line
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    offset = 14 + 40 + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, 8, 8, 1, 4, 0, len(data), 2835, 2835, 16, 16)
    with open(path, "wb") as f:
        f.write(header + info + table + data)


def write_cursor(path, body, marks, hot):
    """body, marks: sets of (x, y); hot: the hot spot."""
    white, black = set(body) - set(marks), set(marks)
    for (x, y) in body:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                p = (x + dx, y + dy)
                if 0 <= p[0] < N and 0 <= p[1] < N and p not in body:
                    black.add(p)
    xor = bytearray()
    mask = bytearray()
    for y in reversed(range(N)):
        xl, al = bytearray(4), bytearray(4)
        for x in range(N):
            bit = 0x80 >> (x % 8)
            if (x, y) in white:
                xl[x // 8] |= bit
            elif (x, y) not in black:
                al[x // 8] |= bit
        xor += xl
        mask += al
    info = struct.pack("<IiiHHIIiiII", 40, N, 2 * N, 1, 1, 0, len(xor) + len(mask), 0, 0, 2, 2)
    table = struct.pack("<BBBBBBBB", 0, 0, 0, 0, 255, 255, 255, 0)
    image = info + table + bytes(xor) + bytes(mask)
    head = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", N, N, 0, 0, hot[0], hot[1], len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(head + entry + image)


def inside(p):
    return 0 <= p[0] < N and 0 <= p[1] < N


def disk(cx, cy, r):
    return {(x, y) for x in range(N) for y in range(N) if (x - cx) ** 2 + (y - cy) ** 2 <= r * r}


def ring(cx, cy, r0, r1):
    return {(x, y) for x in range(N) for y in range(N) if r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1}


def thick_line(x0, y0, x1, y1, w):
    """Pixels within w / 2 of the segment."""
    out = set()
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy
    for x in range(N):
        for y in range(N):
            t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
            px, py = x0 + t * dx, y0 + t * dy
            if (x - px) ** 2 + (y - py) ** 2 <= (w / 2.0) ** 2:
                out.add((x, y))
    return out


def glass(plus):
    lens = disk(12, 12, 10)
    handle = thick_line(19, 19, 28, 28, 5)
    marks = ring(12, 12, 8, 10) | handle - lens
    marks |= {(x, 12) for x in range(8, 17)}
    if plus:
        marks |= {(12, y) for y in range(8, 17)}
    return lens | handle, marks, (12, 12)


def main():
    write_pattern(os.path.join(HERE, "pattern.bmp"))
    for name, shape in [("zoomout", glass(False)), ("zoomin", glass(True))]:
        body, marks, hot = shape
        body = {p for p in body if inside(p)}
        write_cursor(os.path.join(HERE, name + ".cur"), body, marks & body, hot)


if __name__ == "__main__":
    main()
