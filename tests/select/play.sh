#!/usr/bin/env bash
# The selection tools' demonstrations, one per case: each plays its scripts
# through lvplay on a 640 x 480 plasma image, the tool and its options
# chosen by a private INI file that KORVA.INI names, and checks the
# selection through the alpha channel of the image saved with its mask.
#   play.sh CASE LVPLAY LUMIVEX OUTDIR
set -euo pipefail
case_=$1 lvplay=$2 lumivex=$3 out=$4
here=$(cd "$(dirname "$0")" && pwd)
work="$out/$case_"
rm -rf "$work"
mkdir -p "$work"
cd "$work"

fail() { echo "$case_: $*" >&2; exit 1; }
dos() { echo "c:$1" | tr / '\\'; }

/usr/bin/convert -seed 3 -size 640x480 plasma: -depth 8 sel.tif || fail "ImageMagick's convert is needed"

# play HOME SCRIPT [SED] [UI KEY=VALUE...]: SCRIPT.lvp (with sel.tif and
# the files $extra names opened) in the home HOME of
# its own whose private INI file holds the [UI] keys (with the screen's
# gamma off, so that the screen shows the image's own pixels); HOME\ in
# the script names that folder, SED edits it further. Files are saved
# there.
play() {
  local name=$1 script=$2 edit=$3 home="$work/$1"
  shift 3
  mkdir -p "$home/windows"
  printf '[Lumivex]\r\nIniPath=%s\r\n' "$(dos "$home/sel.ini")" > "$home/windows/KORVA.INI"
  { printf '[UI]\r\nCurClass=0\r\nEnableScrGamma=0\r\nShowPanel=0\r\n'; for kv in "$@"; do printf '%s\r\n' "$kv"; done; } > "$home/sel.ini"
  sed -e "s|HOME\\\\|$(dos "$home/" | sed 's/\\/\\\\/g')|" -e "${edit:-s/^//}" "$here/$script.lvp" > "$home/$script.lvp"
  (cd "$home" && "$lvplay" --home "$home" "$script.lvp" -- "$lumivex" -K "$work/sel.tif" ${extra:-}) 2> "$home/err.txt" ||
    fail "$name: script failed: $(cat "$home/err.txt")"
}

# alpha FILE OP:X0,Y0,X1,Y1...: the saved alpha is 255 exactly on the
# rectangles (inclusive) combined in turn by their operation (= new, + add,
# - subtract, & intersect) and 0 elsewhere (Pillow reads it).
alpha() {
  [ -s "$work/$1" ] || fail "$1 was not saved"
  /usr/bin/python3 - "$work/$1" "${@:2}" <<'PY' || fail "$1: the alpha channel is not the selection"
import sys
from PIL import Image, ImageChops, ImageDraw
im = Image.open(sys.argv[1])
assert im.mode == "RGBA", im.mode
want = Image.new("L", im.size, 0)
for arg in sys.argv[2:]:
    op, box = arg[0], [int(v) for v in arg[1:].split(",")]
    r = Image.new("L", im.size, 0)
    ImageDraw.Draw(r).rectangle(box, fill=255)
    want = {"=": lambda: r, "+": lambda: ImageChops.lighter(want, r), "-": lambda: ImageChops.subtract(want, r),
            "&": lambda: ImageChops.darker(want, r)}[op]()
diff = ImageChops.difference(im.getchannel("A"), want).getbbox()
assert diff is None, "differs in %s" % (diff,)
print(sys.argv[1], "alpha as", " ".join(sys.argv[2:]))
PY
}

# handles SHOT X0 Y0 X1 Y1: at 1:1 the move tool's eight 9 x 9 handle
# squares round the rectangle (inclusive) show the image inverted, but on
# the outline itself, where the ants run.
handles() {
  /usr/bin/python3 - "$work/sel.tif" "$@" <<'PY' || fail "$1: the handle squares are not there"
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
shot = Image.open(sys.argv[2]).convert("RGB")
x0, y0, x1, y1 = map(int, sys.argv[3:7])
found = [(ox, oy) for oy in range(100, 400) for ox in range(100, 500)
         if all(shot.getpixel((ox + x, oy + y)) == img.getpixel((x, y)) for x, y in ((3, 3), (7, 5), (11, 9)))]
assert found, "the image is not on the screen"
ox, oy = found[0]
mx, my = (x0 + x1 + 1) // 2, (y0 + y1 + 1) // 2
points = [(x0, my), (mx, y0), (x1 + 1, my), (mx, y1 + 1), (x0, y0), (x1 + 1, y0), (x1 + 1, y1 + 1), (x0, y1 + 1)]
for i, (hx, hy) in enumerate(points):
    inverted = total = 0
    for y in range(hy - 4, hy + 5):
        for x in range(hx - 4, hx + 5):
            if x in (x0, x1) or y in (y0, y1):
                continue
            total += 1
            inverted += shot.getpixel((ox + x, oy + y)) == tuple(255 - v for v in img.getpixel((x, y)))
    assert inverted >= total - 9, "handle %d at (%d, %d): %d of %d inverted" % (i, hx, hy, inverted, total)
print(sys.argv[2], "the eight handles round", sys.argv[3:7])
PY
}

# ants SHOT ZOOM X0 Y0 X1 Y1: the screenshot shows the image unchanged but
# on the outline of the rectangle: at 1:1 on its edge pixels, at 4:1 on
# each edge pixel's outer side, one pixel thick, four dark and four light.
ants() {
  /usr/bin/python3 - "$work/sel.tif" "$@" <<'PY' || fail "$1: the ants are not on the rectangle's outline"
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
shot = Image.open(sys.argv[2]).convert("RGB")
f = int(sys.argv[3])
x0, y0, x1, y1 = map(int, sys.argv[4:8])
# The canvas: where a block of image pixels (zoomed) matches the shot.
def at(ox, oy, sx, sy):
    return all(shot.getpixel((ox + (x - sx) * f, oy + (y - sy) * f)) == img.getpixel((x, y))
               for x, y in ((sx + 1, sy + 1), (sx + 5, sy + 3), (sx + 9, sy + 7)))
sx, sy = (x1 - 12, y1 - 12) if f > 1 else (2, 2)
found = [(ox, oy) for oy in range(100, 400) for ox in range(100, 500) if at(ox, oy, sx, sy)]
assert found, "the image is not on the screen"
ox, oy = found[0][0] - sx * f, found[0][1] - sy * f
def screen(x, y):  # the shot pixel of image pixel (x, y), top left of its block
    return ox + x * f, oy + y * f
ink = {(0, 0, 0), (255, 255, 255)}
xr, yb = screen(x1, y1)
xr += f - 1
yb += f - 1
# Along the bottom edge and the right edge (visible at both zooms).
bottom = [shot.getpixel((x, yb)) for x in range(max(xr - 63, 0), xr + 1)]
right = [shot.getpixel((xr, y)) for y in range(max(yb - 63, 0), yb + 1)]
for line in (bottom, right):
    assert all(p in ink for p in line), "not all ants"
    runs, n = [], 1
    for a, b in zip(line, line[1:]):
        if a == b:
            n += 1
        else:
            runs.append(n)
            n = 1
    assert all(r == 4 for r in runs[1:]), runs
# One pixel thick: the pixels just outside and just inside are the image's.
for (x, y, ix, iy) in ((xr + 1, yb - 2 * f, x1 + 1, y1 - 2), (xr - f, yb - 2 * f, x1 - 1, y1 - 2)):
    assert shot.getpixel((x, y)) == img.getpixel((ix, iy)), (x, y)
print(sys.argv[2], "ants on the outline, canvas at", ox, oy)
PY
}

# same FILE flipped ARG X Y W H: the saved file equals sel.tif with the
# rectangle's crop (pamcut) run through pnmflip ARG and pasted back (none:
# sel.tif itself), compared by Pillow.
same() {
  [ -s "$work/$1" ] || fail "$1 was not saved"
  local arg=$3 x=$4 y=$5 w=$6 h=$7
  /usr/bin/convert sel.tif -depth 8 sel.ppm
  if [ "$arg" = none ]; then
    cp sel.ppm want.ppm
  else
    pamcut -left "$x" -top "$y" -width "$w" -height "$h" sel.ppm | pnmflip "$arg" > part.ppm
    pnmpaste part.ppm "$x" "$y" sel.ppm > want.ppm
  fi
  /usr/bin/python3 - "$work/$1" want.ppm <<'PY' || fail "$1 is not the flipped image"
import sys
from PIL import Image, ImageChops
got = Image.open(sys.argv[1]).convert("RGB")
want = Image.open(sys.argv[2]).convert("RGB")
diff = ImageChops.difference(got, want).getbbox()
assert diff is None, "differs in %s" % (diff,)
print(sys.argv[1], "equals netpbm's")
PY
}

# polygon FILE X,Y...: the pixels of FILE that took the background (30,
# 160, 70) where sel.tif has another colour are Pillow's polygon (fill and
# outline) of the points but for pixels next to its outline.
polygon() {
  [ -s "$work/$1" ] || fail "$1 was not saved"
  /usr/bin/python3 - "$work/$1" "${@:2}" <<'PY' || fail "$1: the cleared pixels are not the polygon"
import sys
from PIL import Image, ImageChops, ImageDraw, ImageFilter
orig = Image.open("sel.tif").convert("RGB")
got = Image.open(sys.argv[1]).convert("RGB")
points = [tuple(int(v) for v in p.split(",")) for p in sys.argv[2:]]
want = Image.new("L", got.size, 0)
ImageDraw.Draw(want).polygon(points, fill=255, outline=255)
line = Image.new("L", got.size, 0)
ImageDraw.Draw(line).polygon(points, outline=255)
near = line.filter(ImageFilter.MaxFilter(3))
bg = Image.new("RGB", got.size, (30, 160, 70))
cleared = Image.eval(ImageChops.difference(got, bg).convert("L"), lambda v: 255 if v == 0 else 0)
kept = Image.eval(ImageChops.difference(orig, bg).convert("L"), lambda v: 255 if v == 0 else 0)
cleared = ImageChops.subtract(cleared, kept)
far = ImageChops.subtract(ImageChops.difference(cleared, want), near)
assert far.getbbox() is None, "differs away from the outline in %s" % (far.getbbox(),)
edge = sum(1 for v in ImageChops.difference(cleared, want).getdata() if v)
print(sys.argv[1], "cleared as Pillow's polygon of", len(points), "points;", edge, "pixels differ next to the outline")
PY
}

case "$case_" in
rect)
  play rect rect "" CurTool=0
  alpha rect/out.tif =100,80,299,219
  ants rect/rect-1x.png 1 100 80 299 219
  ants rect/rect-4x.png 4 100 80 299 219
  ;;
modes)
  # B at (200, 150)-(399, 299) adds and subtracts; an intersecting B
  # (150, 100)-(349, 259) keeps the overlap; each undone gives A back.
  add="s/BX0 BY0 BX1 BY1/208 158 407 307/" cut="s/BX0 BY0 BX1 BY1/158 108 357 267/" undo="s/^#UNDO$/key Ctrl+Z/"
  play add modes "$add" CurTool=0 SelectMode=1
  alpha add/out.tif =100,80,299,219 +200,150,399,299
  play addundo modes "$add;$undo" CurTool=0 SelectMode=1
  alpha addundo/out.tif =100,80,299,219
  play subtract modes "$add" CurTool=0 SelectMode=2
  alpha subtract/out.tif =100,80,299,219 -200,150,399,299
  play subtractundo modes "$add;$undo" CurTool=0 SelectMode=2
  alpha subtractundo/out.tif =100,80,299,219
  play intersect modes "$cut" CurTool=0 SelectMode=3
  alpha intersect/out.tif =150,100,299,219
  play intersectundo modes "$cut;$undo" CurTool=0 SelectMode=3
  alpha intersectundo/out.tif =100,80,299,219
  play disjoint disjoint "" CurTool=0 SelectMode=3
  alpha disjoint/out.tif =100,80,299,219
  ;;
ellipse)
  play ellipse ellipse "" CurTool=2
  [ -s ellipse/out.tif ] || fail "ellipse/out.tif was not saved"
  for f in ellipse-1x ellipse-4x; do [ -s "ellipse/$f.png" ] || fail "no $f.png"; done
  /usr/bin/python3 - ellipse/out.tif <<'PY' || fail "the ellipse is not Pillow's"
import sys
from PIL import Image, ImageChops, ImageDraw, ImageFilter
a = Image.open(sys.argv[1]).getchannel("A")
pil = Image.new("L", a.size, 0)
ImageDraw.Draw(pil).ellipse((50, 40, 250, 190), fill=255)
# Pillow's edge and the pixels within two of it.
edge = ImageChops.difference(pil.filter(ImageFilter.MaxFilter(3)), pil.filter(ImageFilter.MinFilter(3)))
near = edge.filter(ImageFilter.MaxFilter(5))
hard = a.point(lambda v: 255 if v >= 128 else 0)
far = ImageChops.darker(ImageChops.difference(hard, pil), ImageChops.invert(near))
assert far.getbbox() is None, "differs away from the edge at %s" % (far.getbbox(),)
partial = a.point(lambda v: 255 if 0 < v < 255 else 0)
assert partial.getbbox() is not None, "no anti-aliased pixels"
stray = ImageChops.darker(partial, ImageChops.invert(near))
assert stray.getbbox() is None, "partial values away from the edge at %s" % (stray.getbbox(),)
print("ellipse: differs from Pillow's only within two pixels of its edge;",
      sum(1 for v in partial.getdata() if v), "partial pixels")
PY
  ;;
shapes)
  play centre centre "" CurTool=0 DrawFromCenter=1
  alpha centre/out.tif =40,45,60,55
  play fixed fixed "" CurTool=0 Tool0=0,1,72,72,100,100
  alpha fixed/out.tif =540,10,639,109
  play line line "" CurTool=4
  alpha line/out.tif =200,100,200,300
  ;;
flip)
  # The selection's flips against pamcut and pnmflip of its crop, pasted
  # back; the whole image's against pnmflip.
  for f in "Horizontal -lr" "Vertical -tb" "Both -r180"; do
    set -- $f
    play "flip$1" flip "s/FLIP/$1/" CurTool=0 B1=30 B2=160 B3=70
    same "flip$1/out.tif" flipped "$2" 200 100 240 200
  done
  for f in "Vertical -tb" "Both -r180"; do
    set -- $f
    play "whole$1" flip "s/FLIP/$1/;/^drag/d" CurTool=0 B1=30 B2=160 B3=70
    same "whole$1/out.tif" flipped "$2" 0 0 640 480
  done
  ;;
clear)
  play cleared clear "" CurTool=0 B1=30 B2=160 B3=70
  play undone clear "s/^#UNDO$/key Ctrl+Z/" CurTool=0 B1=30 B2=160 B3=70
  play redone clear "s/^#UNDO$/key Ctrl+Z/;s/^#REDO$/key Ctrl+Z/" CurTool=0 B1=30 B2=160 B3=70
  /usr/bin/python3 - <<'PY' || fail "Clear, its undo or its redo is wrong"
from PIL import Image, ImageChops
orig = Image.open("sel.tif").convert("RGB")
want = orig.copy()
want.paste((30, 160, 70), (40, 300, 140, 380))
for name, ref in (("cleared", want), ("undone", orig), ("redone", want)):
    got = Image.open("%s/out.tif" % name).convert("RGB")
    diff = ImageChops.difference(got, ref).getbbox()
    assert diff is None, "%s differs in %s" % (name, diff)
print("clear: background on (40, 300)-(139, 379); undo and redo exact")
PY
  ;;
duplicate)
  play dup dup "" CurTool=0 B1=30 B2=160 B3=70
  same dup/dup.tif flipped -lr 200 100 240 200
  ;;
fill)
  play fill fill "" CurTool=0 B1=30 B2=160 B3=70
  /usr/bin/python3 - fill/out.tif <<'PY' || fail "the fill does not blend at a = 128"
import sys
from PIL import Image
orig = Image.open("sel.tif").convert("RGB")
got = Image.open(sys.argv[1]).convert("RGB")
want = orig.copy()
for y in range(40, 200):
    for x in range(460, 620):
        t = orig.getpixel((x, y))
        want.putpixel((x, y), tuple((f * 128 + t[k] * 128 + 128) >> 8 for k, f in enumerate((250, 20, 20))))
bad = [(x, y) for y in range(480) for x in range(640) if got.getpixel((x, y)) != want.getpixel((x, y))]
assert not bad, "%d pixels differ, the first at %s" % (len(bad), bad[0])
print("fill: (250, 20, 20) at opacity 50 on (460, 40)-(619, 199)")
PY
  ;;
merge)
  play merge merge "" CurTool=0 B1=30 B2=160 B3=70
  [ -s merge/merge.png ] || fail "no merge.png"
  /usr/bin/convert sel.tif -depth 8 sel.ppm
  pamcut -left 200 -top 100 -width 240 -height 200 sel.ppm | pnmflip -lr > part.ppm
  /usr/bin/python3 - merge/out.tif <<'PY' || fail "the merge does not follow the compositor's formulas"
import sys
from PIL import Image
# Always at opacity 70 over full coverage, R and G written, B kept:
# a = (70 x 255 + 50) / 100; byte = (f a + t (256 - a) + 128) >> 8.
orig = Image.open("sel.tif").convert("RGB")
part = Image.open("part.ppm").convert("RGB")
got = Image.open(sys.argv[1]).convert("RGB")
a = (70 * 255 + 50) // 100
want = orig.copy()
for y in range(200):
    for x in range(240):
        f, t = part.getpixel((x, y)), orig.getpixel((200 + x, 100 + y))
        want.putpixel((200 + x, 100 + y), tuple((f[k] * a + t[k] * (256 - a) + 128) >> 8 if k < 2 else t[k]
                                               for k in range(3)))
bad = [(x, y) for y in range(480) for x in range(640) if got.getpixel((x, y)) != want.getpixel((x, y))]
assert not bad, "%d pixels differ, the first at %s" % (len(bad), bad[0])
print("merge: Always at 70 % with B kept, as computed")
PY
  play mergecancel mergecancel "" CurTool=0 B1=30 B2=160 B3=70
  same mergecancel/out.tif flipped -lr 200 100 240 200
  ;;
restore)
  play restore restore "" CurTool=0 B1=30 B2=160 B3=70
  [ -s restore/restore.png ] || fail "no restore.png"
  same restore/restored.tif flipped none 0 0 0 0
  ;;
selmenu)
  # Border width 3 Inside on (100, 100)-(119, 109) leaves the 14 x 4 hole
  # at (103, 103); Remove Holes fills it again.
  play selmenu selmenu "" CurTool=0
  alpha selmenu/out.tif =100,100,119,109 -103,103,116,106
  alpha selmenu/filled.tif =100,100,119,109
  # Expand, similarity 10, connected, compared by RGB: each channel's runs
  # of the selected colours widened by 10, then the 8-connected flood
  # through pixels all of whose channels are members, from every selected
  # pixel.
  /usr/bin/python3 - selmenu/expanded.tif <<'PY' || fail "Expand is not the connected similar region"
import sys
from collections import deque
from PIL import Image
img = Image.open("sel.tif").convert("RGB")
w, h = img.size
px = img.load()
seeds = [(x, y) for y in range(100, 110) for x in range(100, 120)]
member = [[False] * 256 for _ in range(3)]
for c in range(3):
    present = sorted({px[x, y][c] for x, y in seeds})
    for v in present:
        for u in range(max(0, v - 10), min(255, v + 10) + 1):
            member[c][u] = True
ok = lambda p: all(member[c][p[c]] for c in range(3))
want = [[False] * w for _ in range(h)]
todo = deque(seeds)
for x, y in seeds:
    want[y][x] = True
while todo:
    x, y = todo.popleft()
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            nx, ny = x + dx, y + dy
            if 0 <= nx < w and 0 <= ny < h and not want[ny][nx] and ok(px[nx, ny]):
                want[ny][nx] = True
                todo.append((nx, ny))
a = Image.open(sys.argv[1]).getchannel("A").load()
bad = [(x, y) for y in range(h) for x in range(w) if (a[x, y] >= 128) != want[y][x]]
assert not bad, "%d pixels differ, the first at %s" % (len(bad), bad[0])
print("selmenu: Expand grew the rectangle to", sum(map(sum, want)), "connected similar pixels")
PY
  # Soft Edge 10 Outside: the expanded selection stays whole, partial
  # values lie only outside it, and nothing farther than the width (a
  # square of the width each side, Pillow's MaxFilter) is selected.
  /usr/bin/python3 - selmenu/expanded.tif selmenu/softened.tif <<'PY' || fail "Soft Edge Outside is not a band outside the selection"
import sys
from PIL import Image, ImageFilter
before = Image.open(sys.argv[1]).getchannel("A")
after = Image.open(sys.argv[2]).getchannel("A")
reach = before.point(lambda v: 255 if v >= 128 else 0).filter(ImageFilter.MaxFilter(23)).load()
b, a = before.load(), after.load()
w, h = before.size
inside = [(x, y) for y in range(h) for x in range(w) if b[x, y] >= 128]
assert all(a[x, y] == 255 for x, y in inside), "the selection itself is softened"
partial = [(x, y) for y in range(h) for x in range(w) if 0 < a[x, y] < 255]
assert partial, "no soft edge"
assert all(b[x, y] < 128 for x, y in partial), "partial values inside the selection"
far = [(x, y) for y in range(h) for x in range(w) if a[x, y] and not reach[x, y]]
assert not far, "selected beyond the edge width at %s" % (far[0],)
print("selmenu: Soft Edge Outside made", len(partial), "partial pixels outside the selection")
PY
  [ -s selmenu/nomarquee.png ] || fail "no nomarquee.png"
  ;;
move)
  /usr/bin/python3 - <<'PY' || fail "Pillow could not give the image its alpha"
from PIL import Image
im = Image.open("sel.tif").convert("RGB")
a = Image.new("L", im.size, 0)
a.paste(255, (200, 150, 360, 300))
im.putalpha(a)
im.save("sel.tif")
PY
  play moved move "" CurTool=5 Tool5=0,0 B1=30 B2=160 B3=70
  play undone move "s/^#SECOND$/drag 400 200 440 240 in \"sel.tif (1:1)\"/;s/^#UNDO$/key Ctrl+Z/" CurTool=5 Tool5=0,0 B1=30 B2=160 B3=70
  /usr/bin/python3 - <<'PY' || fail "the moved pixels or the hole are wrong"
from PIL import Image, ImageChops
orig = Image.open("sel.tif").convert("RGB")
want = orig.copy()
want.paste((30, 160, 70), (200, 150, 360, 300))
want.paste(orig.crop((200, 150, 360, 300)), (320, 80))
for name, ref in (("moved", want), ("undone", orig)):
    got = Image.open("%s/out.tif" % name).convert("RGB")
    diff = ImageChops.difference(got, ref).getbbox()
    assert diff is None, "%s differs in %s" % (name, diff)
print("move: the pixels at (320, 80), the hole in the background; two drags undone at once")
PY
  ;;
movehandles)
  /usr/bin/python3 - <<'PY' || fail "Pillow could not give the image its alpha"
from PIL import Image
im = Image.open("sel.tif").convert("RGB")
a = Image.new("L", im.size, 0)
a.paste(255, (200, 150, 360, 300))
im.putalpha(a)
im.save("sel.tif")
PY
  play handles movehandles "" CurTool=5 Tool5=1,1 B1=30 B2=160 B3=70
  alpha handles/out.tif "=200,150,399,329"
  /usr/bin/python3 - <<'PY' || fail "a marquee resize changed the pixels"
from PIL import Image, ImageChops
diff = ImageChops.difference(Image.open("handles/out.tif").convert("RGB"), Image.open("sel.tif").convert("RGB"))
assert diff.getbbox() is None, diff.getbbox()
print("movehandles: the marquee 200 x 180, the pixels unchanged")
PY
  handles handles/handles.png 200 150 399 329
  ;;
cross)
  /usr/bin/python3 - <<'PY' || fail "Pillow could not make the two images"
from PIL import Image
im = Image.open("sel.tif").convert("RGB")
src = im.crop((0, 0, 320, 240))
a = Image.new("L", src.size, 0)
a.paste(255, (60, 50, 140, 110))
src.putalpha(a)
src.save("sel.tif")
im.crop((320, 240, 640, 480)).transpose(Image.Transpose.ROTATE_180).save("other.tif")
PY
  extra="$work/other.tif" play drop cross "" CurTool=5 Tool5=0,0 B1=30 B2=160 B3=70
  alpha drop/back.tif "=60,50,139,109"
  /usr/bin/python3 - <<'PY' || fail "the drop or its undo is not as it should be"
from PIL import Image, ImageChops
src = Image.open("sel.tif").convert("RGB")
other = Image.open("other.tif").convert("RGB")
back = Image.open("drop/back.tif").convert("RGB")
assert ImageChops.difference(back, src).getbbox() is None, "the source is not back"
backother = Image.open("drop/backother.tif")
assert backother.mode == "RGB", "the target kept a selection: %s" % backother.mode
assert ImageChops.difference(backother, other).getbbox() is None, "the target is not back"
shot = Image.open("drop/dropped.png").convert("RGB")
def find(img, x0, x1):
    probe = ((3, 3), (7, 5), (11, 9))
    for oy in range(60, 500):
        for ox in range(x0, x1):
            if all(shot.getpixel((ox + x, oy + y)) == img.getpixel((x, y)) for x, y in probe):
                return ox, oy
    raise AssertionError("an image is not on the screen")
sx, sy = find(src, 0, 300)
tx, ty = find(other, 512, 800)
for y in range(50, 110):
    for x in range(60, 140):
        assert shot.getpixel((sx + x, sy + y)) == (30, 160, 70), "the hole at (%d, %d)" % (x, y)
# Inside the dropped selection at (130, 80), away from the ants and the
# handle squares, the screen shows the moved pixels.
for y in range(85, 135):
    for x in range(135, 205):
        assert shot.getpixel((tx + x, ty + y)) == src.getpixel((x - 70, y - 30)), "the dropped pixel (%d, %d)" % (x, y)
print("cross: the hole in the source, the pixels in the target at (130, 80); one undo returns both")
PY
  ;;
lasso)
  # Polygon corners, closed by a double click and cleared: the cleared
  # pixels are Pillow's polygon of the corners but next to its outline;
  # again with the third corner backed up and another clicked.
  play lasso lasso "" CurTool=1 Tool1=0,4 B1=30 B2=160 B3=70
  polygon lasso/out.tif 100,60 400,40 560,240 330,420 80,300
  play back lasso 's/^#BACK$/key Backspace/' CurTool=1 Tool1=0,4 B1=30 B2=160 B3=70
  polygon back/out.tif 100,60 400,40 330,420 80,300
  play esc lassoesc "" CurTool=1 Tool1=0,4
  /usr/bin/python3 - <<'PY' || fail "Esc did not leave the former selection"
from PIL import Image, ImageChops
a, b = (Image.open("esc/%s.tif" % n).getchannel("A") for n in ("before", "after"))
assert a.getbbox() is not None, "nothing was selected"
assert ImageChops.difference(a, b).getbbox() is None, ImageChops.difference(a, b).getbbox()
print("lasso: Esc leaves the triangle selected as it was")
PY
  ;;
lassosnap)
  # Light above row 202, dark from it on: corners clicked on row 200 snap
  # to the edge's upper row 201 and the segment between them follows it.
  /usr/bin/python3 - <<'PY' || fail "Pillow could not make the two-tone image"
from PIL import Image
im = Image.new("RGB", (640, 480), (200, 200, 200))
im.paste((40, 40, 40), (0, 202, 640, 480))
im.save("sel.tif")
PY
  play snap lassosnap "" CurTool=1 Tool1=1,4
  [ -s snap/out.tif ] || fail "snap/out.tif was not saved"
  /usr/bin/python3 - snap/out.tif <<'PY' || fail "the snapped outline is not on the edge"
import sys
from PIL import Image
a = Image.open(sys.argv[1]).getchannel("A")
box = a.getbbox()
assert box[1] == 201, "the selection starts at row %d" % box[1]
assert all(a.getpixel((x, 201)) == 255 for x in range(102, 499)), "row 201 is not selected along the edge"
# The chain keeps every second point of a segment, so the corners away
# from the edge may sit a pixel short of where they were clicked.
assert 99 <= box[0] <= 101 and 499 <= box[2] <= 502 and 399 <= box[3] <= 402, box
assert a.getpixel((300, 300)) == 255
print("lassosnap: the top of the selection on row 201 from column 102 to 498, box", box)
PY
  ;;
wand)
  # A click at (320, 240) cleared: the pixels of the reference flood (RGB,
  # tolerance 20) take the background, the rest keep theirs; a Shift click
  # at (500, 100) adds its region; Tool3B's RGB tolerance 12 gives that
  # flood.
  play wand wand "" CurTool=3 B1=30 B2=160 B3=70
  play wandadd wand 's/^#SECOND$/click "sel.tif (1:1)" 508 108 shift/' CurTool=3 B1=30 B2=160 B3=70
  play wandtol wand "" CurTool=3 B1=30 B2=160 B3=70 Tool3B=0,12,20,20,20,20,20,20
  /usr/bin/python3 "$here/../../app/select/tests/wandflood.py" sel.tif 320 240 rgb 20 first.pgm
  /usr/bin/python3 "$here/../../app/select/tests/wandflood.py" sel.tif 500 100 rgb 20 second.pgm
  /usr/bin/python3 "$here/../../app/select/tests/wandflood.py" sel.tif 320 240 rgb 12 tol.pgm
  /usr/bin/python3 - <<'PY' || fail "the cleared pixels are not the flood"
from PIL import Image, ImageChops
orig = Image.open("sel.tif").convert("RGB")
first, second, tol = Image.open("first.pgm"), Image.open("second.pgm"), Image.open("tol.pgm")
for name, region in (("wand", first), ("wandadd", ImageChops.lighter(first, second)), ("wandtol", tol)):
    want = orig.copy()
    want.paste((30, 160, 70), (0, 0) + orig.size, region)
    got = Image.open("%s/out.tif" % name).convert("RGB")
    diff = ImageChops.difference(got, want).getbbox()
    assert diff is None, "%s differs in %s" % (name, diff)
    print(name, ":", sum(1 for v in region.getdata() if v), "pixels cleared, exactly the flood")
PY
  for f in wand/wand-1x wand/wand-4x wandadd/wand-1x; do [ -s "$f.png" ] || fail "no $f.png"; done
  ;;
*)
  fail "no such case"
  ;;
esac
echo "$case_: passed"
