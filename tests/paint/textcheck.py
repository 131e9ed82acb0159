#!/usr/bin/python3
"""Checks the text tool's played results against the image they started
from (Pillow): which pixels changed and to which colours. The screen
shows the image's own pixels at 1:1, so the view's part of a screenshot
is compared; its place is found where the shot after Undo equals the
image.

  textcheck.py direct ORIGINAL DIRECT.png UPDATE.png UNDO.png UNDONE
      the text drawn changed pixels only to red or yellow (anti-aliasing
      off); Update changed exactly the same pixels, only to white or
      yellow; after Undo the screen and the saved file equal the image.
  textcheck.py smooth ORIGINAL SMOOTH
      anti-aliased red text: some changed pixels are neither red nor the
      original colour of the pixel, as edges blend.
"""
import sys

from PIL import Image, ImageChops

RED, YELLOW, WHITE = (255, 0, 0), (255, 255, 0), (255, 255, 255)


def load(path):
    return Image.open(path).convert("RGB")


def changed(a, b):
    pa, pb = a.load(), b.load()
    w, h = a.size
    return {(x, y): pb[x, y] for y in range(h) for x in range(w) if pa[x, y] != pb[x, y]}


def place(image, shot):
    """The top-left corner of image inside shot."""
    w, h = image.size
    for y in range(150, 300):
        for x in range(150, 260):
            if ImageChops.difference(image, shot.crop((x, y, x + w, y + h))).getbbox() is None:
                return x, y
    raise AssertionError("the image is not on the screen after Undo")


def direct(original, placed, updated, undo, undone):
    o = load(original)
    x, y = place(o, load(undo))
    view = lambda shot: load(shot).crop((x, y, x + o.size[0], y + o.size[1]))
    first, second = changed(o, view(placed)), changed(o, view(updated))
    assert first, "no text was placed"
    assert set(first.values()) <= {RED, YELLOW}, set(first.values()) - {RED, YELLOW}
    assert RED in first.values() and YELLOW in first.values(), "outline or shadow missing"
    assert set(first) == set(second), "Update moved the text: %d pixels differ" % len(set(first) ^ set(second))
    assert set(second.values()) <= {WHITE, YELLOW}, set(second.values()) - {WHITE, YELLOW}
    assert all(second[p] == WHITE for p in first if first[p] == RED), "the outline did not become white"
    back = changed(o, load(undone))
    assert not back, "the saved image after Undo differs in %d pixels" % len(back)
    xs, ys = [p[0] for p in first], [p[1] for p in first]
    print("text: %d pixels in x %d..%d, y %d..%d; Update recoloured them; Undo restored the image"
          % (len(first), min(xs), max(xs), min(ys), max(ys)))


def smooth(original, placed):
    diff = changed(load(original), load(placed))
    blended = [p for p, c in diff.items() if c != RED]
    assert diff and RED in diff.values(), "no red text"
    assert len(blended) > 20, "edges are not blended: %d pixels" % len(blended)
    print("smooth: %d pixels changed, %d of them blended at the edges" % (len(diff), len(blended)))


if __name__ == "__main__":
    {"direct": direct, "smooth": smooth}[sys.argv[1]](*sys.argv[2:])
