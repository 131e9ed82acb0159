#!/usr/bin/python3
"""The saved file of a fixed-kernel filter against its reference: the
kernel's sums by libvips (conv at float precision, scale 1, edges
repeated, without its vector path) turned into levels by the filter's
rule here; a box x0,y0,x1,y1 filters that rectangle as an image of its
own and leaves the rest; an ellipse x0,y0,x1,y1 checks that the image
changed only near and inside it, and equals the whole-image filter well
inside it.
    fixedref.py KIND STRENGTH ORIGINAL SAVED [box|ellipse X0,Y0,X1,Y1]"""
import array, os, subprocess, sys, tempfile
from PIL import Image, ImageChops, ImageDraw, ImageFilter

def centre(n, c):
    k = [-1] * (n * n)
    k[n * n // 2] = c
    return k

BLUR = [
    (3, [0, 1, 0, 1, 4, 1, 0, 1, 0], lambda s: s >> 3),
    (3, [1, 2, 1, 2, 2, 2, 1, 2, 1], lambda s: s // 14),
    (3, [1] * 9, lambda s: s // 9),
    (5, [1, 1, 2, 1, 1, 1, 2, 3, 2, 1, 2, 3, 5, 3, 2, 1, 2, 3, 2, 1, 1, 1, 2, 1, 1], lambda s: s // 45),
    (5, [1] * 25, lambda s: s // 25),
]
SHARPEN = [
    (3, [0, -1, 0, -1, 8, -1, 0, -1, 0], lambda s: 0 if s <= 0 else 255 if s >= 1020 else s >> 2),
    (3, [0, -1, 0, -1, 6, -1, 0, -1, 0], lambda s: 0 if s <= 0 else 255 if s >= 510 else s >> 1),
    (3, [0, -1, 0, -1, 5, -1, 0, -1, 0], lambda s: 0 if s <= 0 else s if s < 255 else 255),
    (3, [-1, -3, -1, -3, 19, -3, -1, -3, -1], lambda s: 0 if s <= 0 else 255 if s > 764 else s // 3),
    (5, [0, -1, -1, -1, 0, -1, -1, -1, -1, -1, -1, -1, 24, -1, -1, -1, -1, -1, -1, -1, 0, -1, -1, -1, 0],
     lambda s: 0 if s <= 0 else 255 if s >= 1020 else s >> 2),
]
clamp = lambda s: 0 if s < 0 else 255 if s > 255 else s
EDGE = [
    (3, [0, -1, 0, -1, 5, -1, 0, -1, 0], clamp),
    (3, centre(3, 9), clamp),
    (3, [-1, -2, -1, -2, 13, -2, -1, -2, -1], clamp),
    (5, centre(5, 25), clamp),
    (5, [-1, -1, -2, -1, -1, -1, -2, -3, -2, -1, -2, -3, 41, -3, -2, -1, -2, -3, -2, -1, -1, -1, -2, -1, -1], clamp),
]
FINDEDGE = [centre(3, 8), [-1, 0, 1, -1, 0, 1, -1, 0, 1], [-1, -1, -1, 0, 0, 0, 1, 1, 1]]

def kernel(kind, strength):
    if kind == "blur":
        return BLUR[strength - 1]
    if kind == "sharpen":
        return SHARPEN[strength - 1]
    if kind == "edge":
        return EDGE[strength - 1]
    if kind == "focus":
        return BLUR[-strength - 1] if strength < 0 else SHARPEN[strength - 1]
    if kind == "findedge":  # strength: direction, plus 10 for Invert
        d, inv = strength % 10, strength >= 10
        return (3, FINDEDGE[d], (lambda s: 255 - clamp(s)) if inv else clamp)
    raise SystemExit("no such kind " + kind)

def filtered(img, kind, strength):
    n, k, level = kernel(kind, strength)
    d = tempfile.mkdtemp()
    src, out, raw = os.path.join(d, "in.v"), os.path.join(d, "out.v"), os.path.join(d, "out.raw")
    img.save(os.path.join(d, "in.tif"))
    with open(os.path.join(d, "m.mat"), "w") as m:
        m.write("%d %d 1 0\n" % (n, n))
        for r in range(n):
            m.write(" ".join(str(v) for v in k[r * n:(r + 1) * n]) + "\n")
    env = dict(os.environ, VIPS_NOVECTOR="1")
    subprocess.run(["vips", "copy", os.path.join(d, "in.tif"), src], check=True, env=env)
    subprocess.run(["vips", "conv", src, out, os.path.join(d, "m.mat"), "--precision", "float"], check=True, env=env)
    subprocess.run(["vips", "rawsave", out, raw], check=True, env=env)
    sums = array.array("f")
    with open(raw, "rb") as f:
        sums.frombytes(f.read())
    res = Image.new(img.mode, img.size)
    res.frombytes(bytes(level(int(round(s))) for s in sums))
    return res

kind, strength, orig, saved = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
a, b = Image.open(orig), Image.open(saved)
assert a.mode == b.mode, (a.mode, b.mode)
if len(sys.argv) > 6 and sys.argv[5] == "box":
    box = tuple(int(v) for v in sys.argv[6].split(","))
    want = a.copy()
    want.paste(filtered(a.crop(box), kind, strength), box[:2])
    diff = ImageChops.difference(want, b).getbbox()
    assert diff is None, "differs from the reference in %s" % (diff,)
elif len(sys.argv) > 6 and sys.argv[5] == "ellipse":
    box = tuple(int(v) for v in sys.argv[6].split(","))
    shape = Image.new("L", a.size, 0)
    ImageDraw.Draw(shape).ellipse(box, fill=255)
    inner, outer = shape.filter(ImageFilter.MinFilter(7)), shape.filter(ImageFilter.MaxFilter(5))
    whole = filtered(a, kind, strength)
    changed = ImageChops.difference(a, b).convert("L").point(lambda v: 255 if v else 0)
    outside = ImageChops.darker(changed, ImageChops.invert(outer)).getbbox()
    assert outside is None, "changed outside the ellipse at %s" % (outside,)
    off = ImageChops.difference(whole, b).convert("L").point(lambda v: 255 if v else 0)
    inside = ImageChops.darker(off, inner).getbbox()
    assert inside is None, "inside the ellipse not the filter at %s" % (inside,)
    assert changed.getbbox() is not None, "nothing changed"
else:
    diff = ImageChops.difference(filtered(a, kind, strength), b).getbbox()
    assert diff is None, "differs from the reference in %s" % (diff,)
print(saved, "equals the", kind, strength, "reference")
