#!/usr/bin/python3
"""Auto Tonal Adjustment's reference, written from its rules alone: the
luminances of the pixels on edges (the 2 x 2 diagonals at even x, a
threshold of 20) counted, their cumulative share found on the bell-shaped
target from where the previous level stopped plus one, and each pixel's
luminance mapped (RGB components scaled by new over old luminance).

    autotone.py ORIGINAL RESULT   exits 0 when RESULT is ORIGINAL adjusted
"""
import sys
from PIL import Image

TARGET = [
    0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4,
    4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 9, 9, 9, 10, 10, 11, 12, 12, 13, 13, 14, 15, 15, 16, 17, 17, 18,
    19, 20, 21, 22, 22, 23, 24, 25, 26, 27, 29, 30, 31, 32, 33, 34, 36, 37, 38, 40, 41, 43, 44, 46, 47, 49, 50,
    52, 53, 55, 57, 59, 60, 62, 64, 66, 68, 70, 72, 74, 76, 78, 80, 82, 84, 86, 88, 90, 92, 95, 97, 99, 101, 103,
    106, 108, 110, 113, 115, 117, 119, 122, 124, 126, 129, 131, 133, 136, 138, 140, 142, 145, 147, 149, 152, 154,
    156, 158, 160, 163, 165, 167, 169, 171, 173, 175, 177, 179, 181, 183, 185, 187, 189, 191, 193, 195, 196, 198,
    200, 202, 203, 205, 206, 208, 209, 211, 212, 214, 215, 217, 218, 219, 221, 222, 223, 224, 225, 226, 228, 229,
    230, 231, 232, 233, 233, 234, 235, 236, 237, 238, 238, 239, 240, 240, 241, 242, 242, 243, 243, 244, 245, 245,
    246, 246, 246, 247, 247, 248, 248, 248, 249, 249, 249, 250, 250, 250, 250, 251, 251, 251, 251, 252, 252, 252,
    252, 252, 252, 253, 253, 253, 253, 253, 253, 253, 253, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254,
    254, 254, 254, 254, 254, 255]
assert len(TARGET) == 256


def luma(p):
    return (299 * p[0] + 587 * p[1] + 114 * p[2]) // 1000


def mapping(im):
    w, h = im.size
    px = im.load()
    rgb = im.mode == "RGB"
    count, n = [0] * 256, 0
    for i in range(h - 1):
        p = px[0, i + 1] if not rgb else None
        for x in range(0, w - 2, 2):
            u0, u1, l0, l1 = px[x, i], px[x + 1, i], px[x, i + 1], px[x + 1, i + 1]
            if rgb:
                edge = any(min(255, abs(l1[c] - u0[c]) + abs(u1[c] - l0[c])) > 20 for c in range(3))
                v = luma(l1)
            else:
                edge = abs(l1 - u0) + abs(u1 - p) > 20
                if edge:
                    p = l1
                v = l1
            if edge:
                count[v] += 1
                n += 1
    if n == 0:
        return None
    out, s, k = [0] * 256, 0, 0
    for j in range(256):
        s += count[j]
        if k > 255:
            out[j] = 255
            continue
        t = min(s * 255 // n, 255)
        while k < 255 and (TARGET[k] == 0 or (TARGET[k] < t and abs(t - TARGET[k + 1]) <= abs(t - TARGET[k]))):
            k += 1
        out[j] = k
        k += 1
    return out


def adjusted(im):
    m = mapping(im)
    if m is None:
        return im
    if im.mode == "L":
        return im.point(m)
    out = Image.new("RGB", im.size)
    src, dst = im.load(), out.load()
    for y in range(im.size[1]):
        for x in range(im.size[0]):
            p = src[x, y]
            l = luma(p)
            dst[x, y] = tuple(m[l] if l == 0 else min(255, max(c, 1) * m[l] // l) for c in p)
    return out


def main():
    original = Image.open(sys.argv[1])
    original = original if original.mode == "L" else original.convert("RGB")
    want = adjusted(original)
    got = Image.open(sys.argv[2]).convert(want.mode)
    if got.size != want.size:
        sys.exit("%s: size %s, not %s" % (sys.argv[2], got.size, want.size))
    differ = sum(1 for a, b in zip(got.getdata(), want.getdata()) if a != b)
    if differ:
        sys.exit("%s: %d pixels differ from the reference" % (sys.argv[2], differ))
    print(sys.argv[2], "equals the reference" + (" (unchanged: no edges)" if want is original else ""))


main()
