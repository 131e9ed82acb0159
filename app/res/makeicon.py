#!/usr/bin/env python3
"""Draws the program's icon (resource 1) as a classic 32 x 32, 16-colour
icon file: a picture frame holding a sunlit landscape, in the standard
VGA colours. Run it again after a change and commit lumivex.ico."""
import struct
import sys

VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
       (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
       (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, DKGRAY, GRAY, WHITE, YELLOW, GREEN, DKGREEN, CYAN, BLUE, RED = 0, 8, 7, 15, 11, 10, 2, 14, 12, 9


def picture():
    px = [[None] * 32 for _ in range(32)]  # None: transparent
    for y in range(2, 30):
        for x in range(1, 31):
            edge = x in (1, 30) or y in (2, 29)
            frame = 2 <= x <= 29 and 3 <= y <= 28 and not (5 <= x <= 26 and 6 <= y <= 25)
            if edge:
                px[y][x] = BLACK
            elif frame:
                px[y][x] = WHITE if (x < 4 or y < 5) else (DKGRAY if (x > 27 or y > 26) else GRAY)
            else:
                px[y][x] = CYAN  # sky
    for y in range(6, 26):
        for x in range(5, 27):
            if (x - 20) ** 2 + (y - 10) ** 2 <= 9:
                px[y][x] = YELLOW
            hill = 18 + ((x - 12) ** 2) // 24
            if y >= hill:
                px[y][x] = GREEN if y < hill + 2 else DKGREEN
            if y >= 23:
                px[y][x] = BLUE
    for x in range(5, 27):
        px[5][x] = BLACK
        px[26][x] = WHITE
    for y in range(5, 27):
        px[y][4] = BLACK
        px[y][27] = WHITE
    return px


def ico(px):
    w = h = 32
    xor = bytearray()
    andm = bytearray()
    for y in reversed(range(h)):  # DIB rows bottom-up
        row = px[y]
        for x in range(0, w, 2):
            a = row[x] if row[x] is not None else 0
            b = row[x + 1] if row[x + 1] is not None else 0
            xor.append((a << 4) | b)
        bits = 0
        for x in range(w):
            bits = (bits << 1) | (1 if row[x] is None else 0)
        andm += struct.pack('>I', bits)
    header = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, 4, 0, len(xor) + len(andm), 0, 0, 16, 0)
    palette = b''.join(struct.pack('BBBB', b, g, r, 0) for r, g, b in VGA)
    image = header + palette + bytes(xor) + bytes(andm)
    directory = struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', w, h, 16, 0, 1, 4, len(image), 22)
    return directory + image


if __name__ == '__main__':
    out = sys.argv[1] if len(sys.argv) > 1 else 'lumivex.ico'
    with open(out, 'wb') as f:
        f.write(ico(picture()))
