#!/usr/bin/env python3
"""Draws KVUI's bitmap resources in the flat light-grey 3-D look and writes
them as 4-bit .bmp files beside this script:

  radiod, radiou, radious   radio button unchecked, checked, pushed (12 x 12)
  checkd, checku, checku_g  check box unchecked, checked, checked disabled (13 x 13)
  spinu, spind              up and down halves, 13 x 9, the pushed image to the right
  spinl, spinr              left and right halves, 9 x 13, the pushed image to the right

Run it after changing a picture; the .bmp files are committed with it.
With a directory argument it writes the test pictures of the icon-button
tests there instead.
"""
import os
import struct
import sys

# The 16 colours of the standard palette, by letter.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
K, D, L, W = 0, 8, 7, 15  # black, dark grey, light grey, white


def write_bmp(path, rows):
    """rows: top-down lists of palette indexes."""
    h, w = len(rows), len(rows[0])
    stride = ((w * 4 + 31) // 32) * 4
    data = bytearray()
    for row in reversed(rows):
        line = bytearray(stride)
        for x, v in enumerate(row):
            line[x // 2] |= v << 4 if x % 2 == 0 else v
        data += line
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    offset = 14 + 40 + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 4, 0, len(data), 2835, 2835, 16, 16)
    with open(path, "wb") as f:
        f.write(header + info + table + data)


def grid(w, h, fill=L):
    return [[fill] * w for _ in range(h)]


def radio(checked, pushed):
    n, c = 12, 5.5
    g = grid(n, n)
    for y in range(n):
        for x in range(n):
            r = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
            upper_left = (x - c) + (y - c) < 0
            if r < 4.2:
                g[y][x] = L if pushed else W
            elif r < 5.1:
                g[y][x] = K if upper_left else L
            elif r < 6.0:
                g[y][x] = D if upper_left else W
    if checked:
        for y in range(4, 8):
            for x in range(4, 8):
                if not ((x in (4, 7)) and (y in (4, 7))):
                    g[y][x] = K
    return g


def check(checked, disabled):
    n = 13
    g = grid(n, n, W)
    for i in range(n):
        g[0][i] = g[i][0] = D
        g[n - 1][i] = g[i][n - 1] = W
    for i in range(1, n - 1):
        g[1][i] = g[i][1] = K
        g[n - 2][i] = g[i][n - 2] = L
    g[0][n - 1] = W
    g[n - 1][0] = W
    if disabled:
        for y in range(2, n - 2):
            for x in range(2, n - 2):
                g[y][x] = L
    if checked:
        ink = D if disabled else K
        # A check mark: a short stroke down to the right, a long one up.
        for i, (x, y) in enumerate([(3, 6), (4, 7), (5, 8), (6, 7), (7, 6), (8, 5), (9, 4)]):
            for dy in range(3):
                if y + dy - 1 < n - 2:
                    g[y + dy - 1][x] = ink
    return g


def arrow_cells(direction, w, h):
    """Pixels of a small solid arrow centred in a w x h face."""
    cells = []
    cx, cy = w // 2, h // 2
    for i in range(4):  # rows of the triangle, from the apex
        for j in range(-i, i + 1):
            if direction == "up":
                cells.append((cx + j, cy - 2 + i))
            elif direction == "down":
                cells.append((cx + j, cy + 1 - i))
            elif direction == "left":
                cells.append((cx - 2 + i, cy + j))
            else:
                cells.append((cx + 1 - i, cy + j))
    return cells


def spin_face(direction, w, h, pushed):
    g = grid(w, h)
    if pushed:
        for x in range(w):
            g[0][x] = D
        for y in range(h):
            g[y][0] = D
    else:
        for x in range(w):
            g[0][x] = W
            g[h - 1][x] = D
        for y in range(h):
            g[y][0] = W
            g[y][w - 1] = D
    shift = 1 if pushed else 0
    for (x, y) in arrow_cells(direction, w, h):
        if 0 < x + shift < w - 1 and 0 < y + shift < h - 1:
            g[y + shift][x + shift] = K
    return g


def spin(direction, w, h):
    normal = spin_face(direction, w, h, False)
    pushed = spin_face(direction, w, h, True)
    return [a + b for a, b in zip(normal, pushed)]


def test_pictures(out):
    """8888: 104 x 24, each 8-pixel column band its own colour (never light
    grey), so that a test tells from a pixel which part of the bitmap was
    copied."""
    bands = [c for c in range(16) if c not in (L,)]
    g = [[bands[(x // 8) % len(bands)] for x in range(104)] for _ in range(24)]
    write_bmp(os.path.join(out, "strip8888.bmp"), g)


def main():
    if len(sys.argv) > 1:
        test_pictures(sys.argv[1])
        return
    here = os.path.dirname(os.path.abspath(__file__))
    pictures = {
        "radiod": radio(False, False),
        "radiou": radio(True, False),
        "radious": radio(False, True),
        "checkd": check(False, False),
        "checku": check(True, False),
        "checku_g": check(True, True),
        "spinu": spin("up", 13, 9),
        "spind": spin("down", 13, 9),
        "spinl": spin("left", 9, 13),
        "spinr": spin("right", 9, 13),
    }
    for name, rows in pictures.items():
        write_bmp(os.path.join(here, name + ".bmp"), rows)


if __name__ == "__main__":
    main()
