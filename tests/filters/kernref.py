#!/usr/bin/python3
"""The saved file of an Effects kernel against its reference: written here
pixel by pixel from the filter's rule (Gaussian Blur, Despeckle, Emboss,
Trace Contour, Motion Blur, Mosaic, Monochrome), or an independent tool
where the operation is a standard one (Maximum and Minimum: ImageMagick's
-statistic, exact; Median: Pillow's rank filter away from the edges;
Average: libvips' box convolution within 1 away from the edges), or the
filter's properties (Add Noise: the noise mirrored through the centre,
within its amount, normal noise of about its deviation; Diffuse: every pixel one of its cell).
    kernref.py KIND ORIGINAL SAVED ARGS..."""
import math, os, subprocess, sys, tempfile
from PIL import Image, ImageFilter

kind, orig, saved, args = sys.argv[1], sys.argv[2], sys.argv[3], [int(v) for v in sys.argv[4:]]
a, b = Image.open(orig), Image.open(saved)
assert a.mode == b.mode and a.size == b.size, (a.mode, b.mode, a.size, b.size)
W, H = a.size
BPP = len(a.getbands())
src, got = a.tobytes(), b.tobytes()


def planes(data):
    return [list(data[c::BPP]) for c in range(BPP)]


def joined(ps):
    out = bytearray(W * H * BPP)
    for c, p in enumerate(ps):
        out[c::BPP] = bytes(p)
    return bytes(out)


def clampi(v, lo, hi):
    return lo if v < lo else hi if v > hi else v


def gauss(p, a):
    s = max(1, 4 * (a + 1) // 5)
    off, n, rows = 2 * s - s // 2, (W + s - 1) // s, (H + s - 1) // s
    blk = []
    for by in range(rows):
        for bx in range(n):
            ys, xs = range(by * s, min(H, by * s + s)), range(bx * s, min(W, bx * s + s))
            blk.append(sum(p[y * W + x] for y in ys for x in xs) // (len(ys) * len(xs)))
    out = [0] * (W * H)

    def wt(dx, dy):
        j, k = max(abs(dx), abs(dy)), min(abs(dx), abs(dy))
        return int(128.0 * math.exp(-2.0 * (j * j + k * k) / (a * a)))

    for y in range(0, H, 2):
        for x in range(0, W, 2):
            sm = ws = 0
            for r in range(5):
                by = y // s - 2 + r
                if not 0 <= by < rows:
                    continue
                for m in range(5):
                    bx = x // s - 2 + m
                    if 0 <= bx < n:
                        w = wt(x % s + off - m * s, y % s + off - r * s)
                        sm += w * blk[by * n + bx]
                        ws += w
            out[y * W + x] = sm // ws
        for x in range(1, W - 1, 2):
            out[y * W + x] = (out[y * W + x - 1] + out[y * W + x + 1]) // 2
        if W % 2 == 0:
            out[y * W + W - 1] = out[y * W + W - 2]
    for y in range(1, H - 1, 2):
        for x in range(W):
            out[y * W + x] = (out[(y - 1) * W + x] + out[(y + 1) * W + x]) // 2
    if H % 2 == 0:
        out[(H - 1) * W:] = out[(H - 2) * W:(H - 1) * W]
    return out


def despeckle(p, st):
    thr, size = [180, 300, 180, 300, 420][st - 1], 3 if st <= 2 else 5
    v = lambda x, y: p[clampi(y, 0, H - 1) * W + clampi(x, 0, W - 1)]
    out = list(p)
    for y in range(H):
        for x in range(W):
            g = (2 * abs(v(x, y - 1) - v(x, y + 1)) + abs(v(x - 1, y - 1) - v(x + 1, y + 1)) +
                 abs(v(x + 1, y - 1) - v(x - 1, y + 1)) + 2 * abs(v(x - 1, y) - v(x + 1, y)))
            if g < thr:
                h = size // 2
                out[y * W + x] = sum(v(x + i, y + j) for j in range(-h, h + 1) for i in range(-h, h + 1)) // (size * size)
    return out


def contour(p, below, eight, t):
    inside = lambda x, y: (lambda v: v <= t if below else v >= t)(p[clampi(y, 0, H - 1) * W + clampi(x, 0, W - 1)])
    out = [0] * (W * H)
    for y in range(H):
        for x in range(W):
            if inside(x, y) and any(not inside(x + i, y + j) for j in (-1, 0, 1) for i in (-1, 0, 1)
                                    if eight or i == 0 or j == 0):
                out[y * W + x] = 255
    return out


def trail(length, angle):
    t = angle * 0.017453293
    x, y = length * math.cos(t), length * math.sin(t)
    dx, dy = int(x + 0.5) if x >= 0 else -int(-x + 0.5), int(abs(y) + 0.5)
    ex, ey = -dx, dy if angle > 0 else -dy
    major, minor, horiz = max(abs(ex), abs(ey)), min(abs(ex), abs(ey)), abs(ex) >= abs(ey)
    sx, sy = -1 if ex < 0 else 1, -1 if ey < 0 else 1
    px = py = 0
    d, pts = 2 * minor - major, []
    for _ in range(major + 1):
        pts.append((px, py))
        if d >= 0:
            if horiz:
                py += sy
            else:
                px += sx
            d -= 2 * major
        if horiz:
            px += sx
        else:
            py += sy
        d += 2 * minor
    return pts


def motion(p, length, angle, mode):
    pts, out = trail(length, angle), [0] * (W * H)
    for y in range(H):
        usable = 1
        while usable < len(pts) and 0 <= y + pts[usable][1] < H:
            usable += 1
        for x in range(W):
            self = p[y * W + x]
            if angle in (0, 180, -180):
                lo, hi = (max(0, x - length + 1), x) if angle == 0 else (x, min(W - 1, x + length - 1))
                vals = p[y * W + lo:y * W + hi + 1]
            elif angle < 0 and y == 0:
                vals = [self]
            else:
                vals = [self]
                for px, py in pts[1:usable]:
                    if not 0 <= x + px < W:
                        break
                    vals.append(p[(y + py) * W + x + px])
            mean = sum(vals) // len(vals)
            out[y * W + x] = max(mean, self) if mode == 1 else min(mean, self) if mode == 2 else mean
    return out


def mosaic(p, ux, uy):
    out = [0] * (W * H)
    for y0 in range(0, H, uy):
        for x0 in range(0, W, ux):
            cells = [(x, y) for y in range(y0, min(H, y0 + uy)) for x in range(x0, min(W, x0 + ux))]
            m = sum(p[y * W + x] for x, y in cells) // len(cells)
            for x, y in cells:
                out[y * W + x] = m
    return out


def emboss(coat, light, depth):
    bb, cc = (depth + 1) // 2, depth - (depth + 1) // 2
    table = [(0, -bb, 0, cc), (cc, -bb, -bb, cc), (cc, 0, -bb, 0), (cc, cc, -bb, -bb),
             (0, cc, 0, -bb), (-bb, cc, cc, -bb), (-bb, 0, cc, 0), (-bb, -bb, cc, cc)]
    px, py, mx, my = table[light]
    out = bytearray(len(src))
    for y in range(H):
        for x in range(W):
            pi = (clampi(y + py, 0, H - 1) * W + clampi(x + px, 0, W - 1)) * BPP
            mi = (clampi(y + my, 0, H - 1) * W + clampi(x + mx, 0, W - 1)) * BPP
            d = sum(src[pi + c] - src[mi + c] for c in range(BPP))
            d = int(d / BPP)
            for c in range(BPP):
                out[(y * W + x) * BPP + c] = clampi(coat + d, 0, 255)
    return bytes(out)


def mono():
    out = bytearray(len(src))
    for i in range(0, len(src), 3):
        g = (38 * src[i] + 75 * src[i + 1] + 15 * src[i + 2]) >> 7
        out[i:i + 3] = bytes((g, g, g))
    return bytes(out)


def tool(cmd):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)


def interior(want, margin, tolerance):
    worst = 0
    for y in range(margin, H - margin):
        for x in range(margin, W - margin):
            for c in range(BPP):
                i = (y * W + x) * BPP + c
                worst = max(worst, abs(want[i] - got[i]))
    assert worst <= tolerance, "%d levels from the reference away from the edges" % worst


def exact(want):
    bad = [i for i in range(len(got)) if want[i] != got[i]]
    assert not bad, "differs from the reference at %d bytes, first at pixel %d" % (len(bad), bad[0] // BPP)


d = tempfile.mkdtemp()
if kind == "gauss":
    exact(joined([gauss(p, args[0]) for p in planes(src)]))
elif kind == "despeckle":
    exact(joined([despeckle(p, args[0]) for p in planes(src)]))
elif kind == "contour":
    exact(joined([contour(p, args[0] == 1, args[1] == 1, args[2]) for p in planes(src)]))
elif kind == "motion":
    exact(joined([motion(p, args[0], args[1], args[2]) for p in planes(src)]))
elif kind == "mosaic":
    exact(joined([mosaic(p, args[0], args[1]) for p in planes(src)]))
elif kind == "emboss":
    exact(emboss(128, args[0], args[1]))
elif kind == "mono":
    exact(mono())
elif kind in ("maximum", "minimum"):
    out = os.path.join(d, "im.tif")
    tool(["/usr/bin/convert", orig, "-virtual-pixel", "edge", "-statistic", kind.capitalize(),
          "%dx%d" % (args[0], args[0]), "-depth", "8", out])
    exact(Image.open(out).tobytes())
elif kind == "median":
    n = args[0]
    interior(a.filter(ImageFilter.RankFilter(n, n * n // 2 - 1)).tobytes(), n, 0)
elif kind == "average":
    n = args[0]
    with open(os.path.join(d, "box.mat"), "w") as m:
        m.write("%d %d %d 0\n" % (n, n, n * n) + ("1 " * n + "\n") * n)
    out = os.path.join(d, "out.v")
    tool(["vips", "conv", orig, out, os.path.join(d, "box.mat"), "--precision", "integer"])
    tool(["vips", "tiffsave", out, os.path.join(d, "out.tif")])
    interior(Image.open(os.path.join(d, "out.tif")).tobytes(), n, 1)
elif kind == "noise":  # amount, then 0 uniform or 1 normal
    bound = 255 if args[1] else 255 * args[0] // 100
    row = W * BPP
    noise = [got[i] - src[i] if 0 < got[i] < 255 else None for i in range(len(src))]
    assert any(noise), "no noise"
    for i, v in enumerate(noise):
        if v is None:
            continue
        assert abs(v) <= bound, "noise %d beyond %d" % (v, bound)
        y, x = divmod(i, row)
        for j in (y * row + row - 1 - x, (H - 1 - y) * row + x, (H - 1 - y) * row + row - 1 - x):
            assert noise[j] is None or noise[j] == v, "not mirrored at byte %d" % i
    if args[1]:
        seen = [abs(v) for v in noise if v is not None]
        spread = sum(seen) / len(seen) / math.sqrt(2 / math.pi)
        assert 0.8 * args[0] < spread < 1.2 * args[0], "spread %.1f for a deviation of %d" % (spread, args[0])
elif kind == "diffuse":
    n = args[0]
    moved = 0
    for y in range(H):
        for x in range(W):
            mine = got[(y * W + x) * BPP:(y * W + x + 1) * BPP]
            cell = [src[(clampi(j, 0, H - 1) * W + clampi(i, 0, W - 1)) * BPP:][:BPP]
                    for j in range(y - n // 2, y + n - n // 2) for i in range(x - n // 2, x + n - n // 2)]
            assert mine in cell, "pixel %d,%d from outside its cell" % (x, y)
            moved += mine != src[(y * W + x) * BPP:(y * W + x + 1) * BPP]
    assert moved > W * H // 2, "too few pixels moved"
else:
    raise SystemExit("no such kind " + kind)
print(saved, "equals the", kind, args, "reference")
