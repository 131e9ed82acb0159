"""Edge strength reference: for every pixel the Sobel gradient |Gx| + |Gy|
(3 x 3 kernels, borders clamped by repeating the edge pixels) summed over
the image's channels, written as one line of integers per row.

Usage: sobelref.py IN.pnm OUT.txt
"""
import sys

from PIL import Image

KX = ((-1, 0, 1), (-2, 0, 2), (-1, 0, 1))
KY = ((-1, -2, -1), (0, 0, 0), (1, 2, 1))


def main():
    image = Image.open(sys.argv[1])
    w, h = image.size
    bands = [band.load() for band in image.split()]
    with open(sys.argv[2], "w") as out:
        for y in range(h):
            row = []
            for x in range(w):
                total = 0
                for px in bands:
                    gx = gy = 0
                    for j in range(3):
                        yy = min(max(y + j - 1, 0), h - 1)
                        for i in range(3):
                            xx = min(max(x + i - 1, 0), w - 1)
                            v = px[xx, yy]
                            gx += KX[j][i] * v
                            gy += KY[j][i] * v
                    total += abs(gx) + abs(gy)
                row.append(str(total))
            out.write(" ".join(row) + "\n")


if __name__ == "__main__":
    main()
