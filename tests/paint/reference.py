"""Checks of the painting demonstrations (Pillow).

  reference.py stroke ORIGINAL SAVED DIR   the paintbrush stroke's reference
  reference.py line ORIGINAL SAVED DIR     a soft line where it was drawn
  reference.py brush ORIGINAL SAVED DIR    a stroke only where it was drawn
  reference.py same SHOT1 SHOT2 DIR        the image views of two shots equal

The reference of a stroke follows the engine's rules: lvplay's drag gives a
button-down at the start and moves to start + (end - start) * i / steps;
the first dab at the press, then along each move a Bresenham walk from the
last dab with the error term from m / 2 that dabs at every positive
multiple of the spacing; the coverage of every dab added up to the
strength; each byte (colour x a + old x (255 - a)) / 255.
"""
import math
import sys

from PIL import Image, ImageChops

CANVAS = 8  # the canvas's offset in the view's client area


def drag_points(x0, y0, x1, y1, steps):
    pts = [(x0, y0)]
    for i in range(1, steps + 1):
        pts.append((x0 + int((x1 - x0) * i / steps), y0 + int((y1 - y0) * i / steps)))
    return pts


def walk(last, p, s, dab):
    dx, dy = p[0] - last[0], p[1] - last[1]
    along_x = abs(dy) < abs(dx)
    m, minor = (abs(dx), abs(dy)) if along_x else (abs(dy), abs(dx))
    if m < s:
        return last
    major, other = (last[0], last[1]) if along_x else (last[1], last[0])
    sm = -1 if (dx if along_x else dy) < 0 else 1
    sn = -1 if (dy if along_x else dx) < 0 else 1
    err = m // 2
    for i in range(m + 1):
        if i > 0 and i % s == 0:
            last = (major, other) if along_x else (other, major)
            dab(last)
        major += sm
        err += minor
        if err >= m:
            err -= m
            other += sn
    return last


def stroke(original, saved, where):
    img = Image.open(original).convert("RGB")
    w, h = img.size
    cy24 = [[255 if (x - 11.5) ** 2 + (y - 11.5) ** 2 <= 144 else 0 for x in range(24)] for y in range(24)]
    strength, tip = 60 * 255 // 100, [[v * 60 // 100 for v in row] for row in cy24]
    cov = {}

    def dab(c):
        left, top = c[0] - 12, c[1] - 12
        for j in range(24):
            for i in range(24):
                t = tip[j][i]
                x, y = left + i, top + j
                if t and 0 <= x < w and 0 <= y < h:
                    v = cov.get((x, y), 0)
                    if v < strength:
                        cov[(x, y)] = min(strength, v + t)

    pts = [(x - CANVAS, y - CANVAS) for x, y in drag_points(68, 88, 568, 328, 50)]
    dab(pts[0])
    last = pts[0]
    for p in pts[1:]:
        last = walk(last, p, max(2, 5), dab)
    colour = (30, 90, 200)
    want = img.copy()
    px = want.load()
    for (x, y), a in cov.items():
        o = px[x, y]
        px[x, y] = tuple((colour[k] * a + o[k] * (255 - a)) // 255 for k in range(3))
    got = Image.open(saved).convert("RGB")
    diff = ImageChops.difference(got, want).getbbox()
    assert diff is None, "the saved image differs from the reference in %s" % (diff,)
    # The shots: the view at 1:1 shows the reference after the stroke and
    # after the redo, the original before and after the undo.
    before, after = Image.open(where + "/before.png").convert("RGB"), Image.open(where + "/stroke.png").convert("RGB")
    ox, oy = locate(before, img)
    box = (ox, oy, min(before.size[0], ox + w), min(before.size[1], oy + h))
    view = lambda shot: shot.crop(box)
    for name, ref in (("stroke", want), ("undo", img), ("redo", want)):
        shot = Image.open("%s/%s.png" % (where, name)).convert("RGB")
        d = ImageChops.difference(view(shot), ref.crop((0, 0, box[2] - box[0], box[3] - box[1]))).getbbox()
        assert d is None, "%s.png differs from its image in %s" % (name, d)
    print("stroke: %d dabs' coverage over %d pixels equals the saved file and the shots" % (len(pts), len(cov)))


def locate(shot, img):
    """The screen position of image pixel (0, 0) in the shot."""
    probe = [(x, y) for x in (1, 7, 13) for y in (2, 5, 11)]
    sp, ip = shot.load(), img.load()
    for oy in range(0, shot.size[1] - 16):
        for ox in range(0, shot.size[0] - 16):
            if all(sp[ox + x, oy + y] == ip[x, y] for x, y in probe):
                return ox, oy
    raise AssertionError("the image is not on the screen")


def near_segment(a, b, reach, original, saved, soft=False):
    orig = Image.open(original).convert("RGB")
    got = Image.open(saved).convert("RGB")
    assert got.size == orig.size, "the size changed"
    d = ImageChops.difference(got, orig)
    changed = [(x, y) for y in range(orig.size[1]) for x in range(orig.size[0]) if d.getpixel((x, y)) != (0, 0, 0)]
    assert changed, "nothing was painted"
    (ax, ay), (bx, by) = a, b
    length2 = (bx - ax) ** 2 + (by - ay) ** 2
    far = 0
    for x, y in changed:
        t = max(0, min(1, ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / length2))
        if math.hypot(x - ax - t * (bx - ax), y - ay - t * (by - ay)) > reach:
            far += 1
    assert far == 0, "%d changed pixels lie away from the stroke" % far
    mid = ((ax + bx) // 2, (ay + by) // 2)
    assert d.getpixel(mid) != (0, 0, 0), "the middle of the stroke is not painted"
    if soft:
        colour = (30, 90, 200)
        partial = sum(1 for x, y in changed if got.getpixel((x, y)) != colour)
        full = sum(1 for x, y in changed if got.getpixel((x, y)) == colour)
        assert partial > full // 4, "no soft edge (%d partial, %d full)" % (partial, full)
    return len(changed)


def main():
    kind = sys.argv[1]
    if kind == "stroke":
        stroke(sys.argv[2], sys.argv[3], sys.argv[4])
    elif kind == "line":
        n = near_segment((40, 30), (420, 300), 9.5, sys.argv[2], sys.argv[3], soft=True)
        print("line: %d pixels changed, all within the soft tip of the segment" % n)
    elif kind == "brush" and sys.argv[4].endswith("half"):
        # At 1:2 the view centres the image: the stroke runs down to the
        # right across the box of what changed, the tip's half inside it.
        d = ImageChops.difference(Image.open(sys.argv[2]).convert("RGB"), Image.open(sys.argv[3]).convert("RGB"))
        box = d.getbbox()
        assert box and box[2] - box[0] > 200, "the stroke is missing or short: %s" % (box,)
        a, b = (box[0] + 8, box[1] + 8), (box[2] - 9, box[3] - 9)
        n = near_segment(a, b, 8 + 3.5, sys.argv[2], sys.argv[3])
        print("%s: %d pixels changed, all along a stroke from %s to %s" % (sys.argv[4], n, a, b))
    elif kind == "brush":
        a, b = (30 - CANVAS, 40 - CANVAS), (300 - CANVAS, 200 - CANVAS)
        n = near_segment(a, b, 8 + 1.5, sys.argv[2], sys.argv[3])
        print("%s: %d pixels changed, all along the stroke" % (sys.argv[4], n))
    elif kind == "same":
        a, b = Image.open(sys.argv[2]).convert("RGB"), Image.open(sys.argv[3]).convert("RGB")
        # The screen but its status bar (the pointer's read-out).
        box = (0, 0, a.size[0], a.size[1] - 40)
        d = ImageChops.difference(a.crop(box), b.crop(box)).getbbox()
        assert d is None, "the shots differ in %s" % (d,)
        print("%s: the shot after the stroke equals the redrawn view" % sys.argv[4])
    else:
        raise SystemExit("no such check")


main()
