#!/usr/bin/python3
"""Draws the painting tools' resources and writes them beside this script:

  tools32.bmp, tools24.bmp   bitmaps 183 and 83, the tool icon strips (icon k
                             at x = k * size): the tools, the class tabs 26..29
                             and the selected custom tab 30
  select32.bmp, select24.bmp bitmaps 182 and 82, the All / None / Inverse strip
  cur18.cur ... cur43.cur    the painting tools' cursors

Simple drawings: a light-grey button with a dark mark and the tool's letters.
Needs Pillow (python3-pil). Run it after changing a picture; the files are
committed with it.
"""
import os
import sys

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "shellui"))
import makeshellui as ui  # noqa: E402

# Icon index -> short label.
LABELS = {0: "Wd", 1: "La", 2: "Re", 3: "El", 4: "Ln", 5: "Mv", 7: "Hd", 8: "Zm", 9: "Ey",
          10: "Cr", 11: "Ab", 12: "Sp", 13: "Cl", 14: "Sm", 15: "Pb", 16: "Er", 17: "Lt",
          18: "Dk", 19: "Bl", 20: "Sh", 21: "Gr", 22: "Bk", 23: "Tx", 24: "Li", 25: "DB",
          26: "SEL", 27: "CUS", 28: "IMG", 29: "PNT", 30: "DEF"}
FACE, LIGHT, SHADOW, DARK = (192, 192, 192), (255, 255, 255), (128, 128, 128), (0, 0, 0)


def button(d, x, s, label):
    d.rectangle([x, 0, x + s - 1, s - 1], fill=FACE)
    d.line([(x, s - 1), (x, 0), (x + s - 1, 0)], fill=LIGHT)
    d.line([(x + 1, s - 1), (x + s - 1, s - 1), (x + s - 1, 1)], fill=SHADOW)
    d.text((x + 3, s // 2 - 5), label, fill=DARK)


def strip(s):
    img = Image.new("RGB", (31 * s, s), FACE)
    d = ImageDraw.Draw(img)
    for k in range(31):
        button(d, k * s, s, LABELS.get(k, ""))
    return img


def select_strip(large):
    widths = (21, 21, 21) if large else (16, 15, 16)
    h = 23 if large else 18
    img = Image.new("RGB", (sum(widths) + 3, h), SHADOW)
    d = ImageDraw.Draw(img)
    x = 0
    for w, label in zip(widths, ("A", "N", "I")):
        d.rectangle([x, 0, x + w - 1, h - 1], fill=FACE)
        d.line([(x, h - 1), (x, 0), (x + w - 1, 0)], fill=LIGHT)
        d.text((x + w // 2 - 3, h // 2 - 6), label, fill=DARK)
        x += w + 1
    return img


def save(img, name):
    img.convert("P", palette=Image.ADAPTIVE, colors=16).save(os.path.join(HERE, name))


def cursor(n):
    """A cross-hair with the tool's own mark below right."""
    body = {(11, y) for y in range(2, 21) if not 9 <= y <= 13}
    body |= {(x, 11) for x in range(2, 21) if not 9 <= x <= 13}
    mark = {(x, y) for x in range(18, 29) for y in range(18, 29)}
    holes = {(18 + i, 18 + j) for i in range(11) for j in range(11) if (i * 7 + j * 3 + n) % 5 == 0}
    body |= mark
    ui.write_cursor(os.path.join(HERE, "cur%d.cur" % n), {p for p in body if ui.inside(p)}, holes & mark, (11, 11))


if __name__ == "__main__":
    save(strip(32), "tools32.bmp")
    save(strip(24), "tools24.bmp")
    save(select_strip(True), "select32.bmp")
    save(select_strip(False), "select24.bmp")
    for n in (18, 19, 20, 21, 22, 23, 25, 26, 27, 28, 29, 30, 31, 43):
        cursor(n)
