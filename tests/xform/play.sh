#!/usr/bin/env bash
# The rotate commands' demonstrations, one per case: each plays its
# scripts through lvplay on a 640 x 480 plasma image, the settings chosen
# by a private INI file that KORVA.INI names, and compares the saved image
# with ImageMagick's and libvips' rotations.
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

/usr/bin/convert -seed 5 -size 640x480 plasma: -depth 8 sel.tif || fail "ImageMagick's convert is needed"

# play HOME SCRIPT [SED] [UI KEY=VALUE...]: SCRIPT.lvp in the home HOME of
# its own whose private INI file holds the [UI] keys (screen gamma off);
# HOME\ in the script names that folder, SED edits it further.
play() {
  local name=$1 script=$2 edit=$3 home="$work/$1"
  shift 3
  mkdir -p "$home/windows"
  printf '[Lumivex]\r\nIniPath=%s\r\n' "$(dos "$home/sel.ini")" > "$home/windows/KORVA.INI"
  { printf '[UI]\r\nCurClass=0\r\nEnableScrGamma=0\r\nShowPanel=0\r\n'; for kv in "$@"; do printf '%s\r\n' "$kv"; done; } > "$home/sel.ini"
  sed -e "s|HOME\\\\|$(dos "$home/" | sed 's/\\/\\\\/g')|" -e "${edit:-s/^//}" "$here/$script.lvp" > "$home/$script.lvp"
  (cd "$home" && "$lvplay" --home "$home" "$script.lvp" -- "$lumivex" -K "$work/sel.tif") 2> "$home/err.txt" ||
    fail "$name: script failed: $(cat "$home/err.txt")"
  [ -s "$home/out.tif" ] || fail "$name: out.tif was not saved"
}

# The integer trigonometry and corner rounding of the transforms, for the
# references below.
trig() {
  cat <<'PY'
import math
SIN = [int(math.floor(16384 * math.sin(math.radians(k)) + 0.5)) for k in range(91)]
def sin_(n):
    while n > 180: n -= 360
    while n < -179: n += 360
    a = abs(n); a = 180 - a if a > 90 else a
    return -SIN[a] if n < 0 else SIN[a]
def cos_(n):
    while n > 180: n -= 360
    while n < -179: n += 360
    a = abs(n); a = 180 - a if a > 90 else a
    v = SIN[90 - a]
    return -v if abs(n) > 90 else v
def corners(l, t, r, b, cx, cy, angle):
    pts = [(l, t), (r, t), (r, b), (l, b)]
    s, c = sin_(angle), cos_(angle)
    XY = [((x - cx) * c - (y - cy) * s, (y - cy) * c + (x - cx) * s) for x, y in pts]
    gx = max(range(4), key=lambda i: (XY[i][0], -i)); gy = max(range(4), key=lambda i: (XY[i][1], -i))
    out = []
    for i, (X, Y) in enumerate(XY):
        out.append((cx + ((X + 16383) >> 14 if i == gx else X >> 14), cy + ((Y + 16383) >> 14 if i == gy else Y >> 14)))
    return out
def box(pts):
    xs = [p[0] for p in pts]; ys = [p[1] for p in pts]
    return min(xs), min(ys), max(xs), max(ys)
def vips_rotate(src, dst, angle, w, h, background):
    import subprocess
    c, s = cos_(angle) / 16384.0, sin_(angle) / 16384.0
    det = c * c + s * s
    iw, ih = [int(v) for v in subprocess.check_output(["vipsheader", "-f", "width", src]).split()] + \
             [int(v) for v in subprocess.check_output(["vipsheader", "-f", "height", src]).split()]
    subprocess.check_call(["vips", "affine", src, dst, "%r %r %r %r" % (c / det, -s / det, s / det, c / det),
                           "--interpolate", "bilinear", "--idx", str(-(iw // 2)), "--idy", str(-(ih // 2)),
                           "--odx", str(w // 2), "--ody", str(h // 2), "--oarea", "0 0 %d %d" % (w, h),
                           "--background", background], env=dict(__import__("os").environ, VIPS_CONCURRENCY="1"))
    return iw, ih
def inside(i, j, w, h, iw, ih, angle, margin):
    C, S = cos_(angle) * 4, sin_(angle) * 4
    X = (i - w // 2) * C + (j - h // 2) * S
    Y = -(i - w // 2) * S + (j - h // 2) * C
    x, y = iw // 2 + X / 65536.0, ih // 2 + Y / 65536.0
    return margin <= x <= iw - 1 - margin and margin <= y <= ih - 1 - margin
def point_angle(cx, cy, px, py):
    TAN = [int(math.floor(16384 * math.tan(math.radians(k)) + 0.5)) for k in range(46)]
    def atan_index(v):
        if v <= 0: return 0
        if v >= TAN[45]: return 45
        lo, hi = 0, 45
        while hi - lo >= 2:
            mid = (lo + hi) // 2
            if v == TAN[mid]: return mid
            if TAN[mid] < v: lo = mid
            else: hi = mid
        return hi if v - TAN[lo] >= TAN[hi] - v else lo
    dx, dy = px - cx, py - cy
    if dy == 0: return 0 if dx >= 0 else -180
    if dx == 0: return 90 if dy >= 0 else -90
    g = atan_index(min(abs(dx), abs(dy)) * 16384 // max(abs(dx), abs(dy)))
    if abs(dy) > abs(dx): g = 90 - g
    if dx >= 0 and dy < 0: return -g
    if dx < 0 and dy >= 0: return 180 - g
    if dx < 0 and dy < 0: return g - 180
    return g
PY
}

case $case_ in
quarter)
  # 90 and 180 clockwise and 270 clockwise (90 counter-clockwise) on the
  # whole image, against ImageMagick's -rotate exactly.
  for t in "cw 90 90" "half 180 180" "ccw 270 -90"; do
    set -- $t
    play "$1" degree "s/ANGLE/$2/" B1=30 B2=160 B3=70
    /usr/bin/convert sel.tif -rotate "$3" "ref$1.tif"
    /usr/bin/python3 - "$1/out.tif" "ref$1.tif" <<'PY' || fail "$1: the turn is not ImageMagick's"
import sys
from PIL import Image, ImageChops
got, ref = (Image.open(p).convert("RGB") for p in sys.argv[1:3])
assert got.size == ref.size, (got.size, ref.size)
assert ImageChops.difference(got, ref).getbbox() is None, ImageChops.difference(got, ref).getbbox()
print(sys.argv[1], "equals convert -rotate,", got.size)
PY
  done
  ;;
degree)
  # 17 degrees clockwise at Good on the whole image: the destination is the
  # box of the turned corners, the corners take the background colour, and
  # the pixels whose source lies 2 pixels inside the image differ from
  # libvips' bilinear affine with the same geometry by at most 1.
  play good degree "s/ANGLE/17/" B1=30 B2=160 B3=70 Quality=1010
  /usr/bin/python3 - good/out.tif <<PY || fail "By Degree 17 is not the bilinear rotation"
$(trig)
import sys
from PIL import Image
got = Image.open(sys.argv[1]).convert("RGB")
l, t, r, b = box(corners(0, 0, 640, 480, 320, 240, 17))
w, h = r - l + 1, b - t + 1
assert got.size == (w, h), (got.size, (w, h))
Image.open("sel.tif").convert("RGB").save("sel.png")
iw, ih = vips_rotate("sel.png", "ref17.png", 17, w, h, "30 160 70")
ref = Image.open("ref17.png").convert("RGB")
worst = 0
for j in range(0, h, 3):
    for i in range(0, w, 3):
        if inside(i, j, w, h, iw, ih, 17, 2):
            worst = max(worst, max(abs(a - c) for a, c in zip(got.getpixel((i, j)), ref.getpixel((i, j)))))
assert worst <= 1, worst
assert got.getpixel((0, 0)) == (30, 160, 70), got.getpixel((0, 0))
print("By Degree 17 Good: %d x %d, largest difference from vips %d, background in the corners" % (w, h, worst))
PY
  ;;
free)
  # The selection turned by a drag of its bottom-right handle (Good, image
  # kept under the selection): outside the turned rectangle the image is
  # unchanged, inside it the selection's pixels turned as libvips turns
  # them; Undo while the frame is up gives back the image, Redo the turn.
  play turned free "" CurTool=0 B1=30 B2=160 B3=70 Quality=1010
  play undone free "s/^#UNDO$/key Ctrl+Z/" CurTool=0 B1=30 B2=160 B3=70 Quality=1010
  play redone free "s/^#UNDO$/key Ctrl+Z/;s/^#REDO$/key Ctrl+Z/" CurTool=0 B1=30 B2=160 B3=70 Quality=1010
  /usr/bin/python3 - <<PY || fail "Rotate Freely, its undo or its redo is wrong"
$(trig)
import math
from PIL import Image, ImageChops
orig = Image.open("sel.tif").convert("RGB")
cx, cy = (200 + 359) // 2, (150 + 299) // 2
angle = point_angle(cx, cy, 319, 339) - point_angle(cx, cy, 359, 299)
l, t, r, b = box(corners(200, 150, 359, 299, cx, cy, angle))
w, h = r - l + 1, b - t + 1
orig.crop((200, 150, 360, 300)).save("part.png")
iw, ih = vips_rotate("part.png", "refpart.png", angle, w, h, "0 0 0")
ref = Image.open("refpart.png").convert("RGB")
for name in ("turned", "redone"):
    got = Image.open(name + "/out.tif").convert("RGB")
    worst, kept = 0, 0
    for y in range(0, 480, 2):
        for x in range(0, 640, 2):
            i, j = x - l, y - t
            if 0 <= i < w and 0 <= j < h and inside(i, j, w, h, iw, ih, angle, 2):
                worst = max(worst, max(abs(a - c) for a, c in zip(got.getpixel((x, y)), ref.getpixel((i, j)))))
            elif not (0 <= i < w and 0 <= j < h and inside(i, j, w, h, iw, ih, angle, -2)):
                assert got.getpixel((x, y)) == orig.getpixel((x, y)), (name, x, y)
                kept += 1
    assert worst <= 2, (name, worst)
    print("%s: turned by %d degrees into %d x %d at (%d, %d), largest difference from vips %d, %d pixels outside kept"
          % (name, angle, w, h, l, t, worst, kept))
undone = Image.open("undone/out.tif").convert("RGB")
assert ImageChops.difference(undone, orig).getbbox() is None, ImageChops.difference(undone, orig).getbbox()
print("undone: the image as it was")
PY
  ;;
freeresize | skew | persp | distort)
  # One drag of a handle of the selection (200, 150)-(359, 299) at Good,
  # the transform ended by a right click and the image saved: inside the
  # frame's quadrilateral (3 pixels in) the selection's pixels as
  # ImageMagick's -distort maps them to the same corners (pixel centres),
  # or for a resize as libvips' bilinear affine scales them (D / S, top-left
  # aligned), within the engines' tolerance; outside it (2 pixels out) the
  # image unchanged; Undo while the frame is up gives back the image. The
  # plasma is blurred (photograph-like) so that the samplers' differences
  # stay those of smooth pictures.
  /usr/bin/convert -seed 5 -size 640x480 plasma: -blur 0x2 -depth 8 sel.tif
  case $case_ in
  freeresize) menu="Image > Resize > Freely" drag="367 307 407 337" method=vips
              corners="200,150 399,150 399,329 200,329" ;;
  skew) menu="Image > Transform > Skew" drag="367 307 407 309" method=Affine
        corners="200,150 359,150 399,299 240,299" ;;
  persp) menu="Image > Transform > Perspective" drag="367 158 337 168" method=BilinearForward
         corners="230,160 329,160 359,299 200,299" ;;
  distort) menu="Image > Transform > Distort" drag="367 307 397 287" method=Perspective
           corners="200,150 359,150 389,279 200,299" ;;
  esac
  edit="s/^#SELECT$/drag 208 158 367 307 in \"sel.tif (1:1)\"/;s/^#MENU$/menu $menu/;s/^#DRAG$/drag $drag steps 8 in \"sel.tif (1:1)\"/"
  play done track "$edit" CurTool=0 B1=30 B2=160 B3=70 Quality=1010
  play undone track "$edit;s/^#UNDO$/key Ctrl+Z/" CurTool=0 B1=30 B2=160 B3=70 Quality=1010
  /usr/bin/python3 - "$method" "$corners" <<'PY' || fail "the saved image is not the transform of the corners"
import subprocess, sys
from PIL import Image, ImageChops
method, corners = sys.argv[1], [tuple(int(v) for v in c.split(",")) for c in sys.argv[2].split()]
orig = Image.open("sel.tif").convert("RGB")
l, t = min(c[0] for c in corners), min(c[1] for c in corners)
r, b = max(c[0] for c in corners), max(c[1] for c in corners)
orig.crop((200, 150, 360, 300)).save("part.png")
src = [(0.5, 0.5), (159.5, 0.5), (159.5, 149.5), (0.5, 149.5)]
points = " ".join("%g,%g %g,%g" % (s[0], s[1], c[0] - l + 0.5, c[1] - t + 0.5) for s, c in zip(src, corners))
if method == "vips":
    subprocess.check_call(["vips", "affine", "part.png", "ref.png", "%r 0 0 %r" % ((r - l + 1) / 160, (b - t + 1) / 150),
                           "--interpolate", "bilinear", "--extend", "copy", "--oarea", "0 0 %d %d" % (r - l + 1, b - t + 1)],
                          env=dict(__import__("os").environ, VIPS_CONCURRENCY="1"))
    mean, most = 2.5, 8
else:
    subprocess.check_call(["/usr/bin/convert", "part.png", "-virtual-pixel", "edge", "-filter", "triangle", "-define",
                           "distort:viewport=%dx%d+0+0" % (r - l + 1, b - t + 1), "-distort", method, points,
                           "-depth", "8", "ref.png"])
    mean, most = 1.5, 8
ref = Image.open("ref.png").convert("RGB")
def inside(x, y, margin):
    # Distance to each edge of the clockwise quadrilateral (y down).
    for i in range(4):
        (x1, y1), (x2, y2) = corners[i], corners[(i + 1) % 4]
        a, bb, c = y2 - y1, x1 - x2, x2 * y1 - y2 * x1
        if -(a * x + bb * y + c) / (a * a + bb * bb) ** 0.5 < margin:
            return False
    return True
got = Image.open("done/out.tif").convert("RGB")
total, n, worst, kept = 0, 0, 0, 0
for y in range(0, 480):
    for x in range(0, 640):
        if inside(x, y, 3):
            d = [abs(p - q) for p, q in zip(got.getpixel((x, y)), ref.getpixel((x - l, y - t)))]
            total += sum(d); n += 3; worst = max(worst, max(d))
        elif not inside(x, y, -2):
            assert got.getpixel((x, y)) == orig.getpixel((x, y)), (x, y)
            kept += 1
assert n > 3000 and total / n <= mean and worst <= most, (n, total / n, worst)
print("to %s: mean difference from the %s reference %.2f, largest %d; %d pixels outside kept"
      % (corners, method, total / n, worst, kept))
undone = Image.open("undone/out.tif").convert("RGB")
assert ImageChops.difference(undone, orig).getbbox() is None, ImageChops.difference(undone, orig).getbbox()
print("undone: the image as it was")
PY
  ;;
level)
  # Level Horizontal on the whole image: the line at y 240 from x 106 to
  # 533, its right end dragged up by 40 and double-clicked; the image turns
  # by the angle that levels the line, as By Degree turns it (libvips'
  # bilinear affine within 1, the background in the corners); Undo gives
  # the image back.
  edit="s/^#MENU$/menu Image > Rotate > Level Horizontal/;s/^#DRAG$/drag 541 248 541 208 steps 8 in \"sel.tif (1:1)\"/"
  edit="$edit;s/^#APPLY$/click \"sel.tif (1:1)\" 541 208 double/"
  play done track "$edit" B1=30 B2=160 B3=70 Quality=1010
  play undone track "$edit;s/^#UNDO$/key Ctrl+Z/" B1=30 B2=160 B3=70 Quality=1010
  /usr/bin/python3 - <<PY || fail "Level Horizontal did not turn the image level"
$(trig)
from PIL import Image, ImageChops
angle = -point_angle(106, 240, 533, 200)
got = Image.open("done/out.tif").convert("RGB")
l, t, r, b = box(corners(0, 0, 640, 480, 320, 240, angle))
w, h = r - l + 1, b - t + 1
assert got.size == (w, h), (got.size, (w, h), angle)
Image.open("sel.tif").convert("RGB").save("sel.png")
iw, ih = vips_rotate("sel.png", "reflevel.png", angle, w, h, "30 160 70")
ref = Image.open("reflevel.png").convert("RGB")
worst = 0
for j in range(0, h, 3):
    for i in range(0, w, 3):
        if inside(i, j, w, h, iw, ih, angle, 2):
            worst = max(worst, max(abs(a - c) for a, c in zip(got.getpixel((i, j)), ref.getpixel((i, j)))))
assert worst <= 1, worst
assert got.getpixel((0, 0)) == (30, 160, 70), got.getpixel((0, 0))
print("Level Horizontal: turned by %d degrees to %d x %d, largest difference from vips %d" % (angle, w, h, worst))
orig = Image.open("sel.tif").convert("RGB")
undone = Image.open("undone/out.tif").convert("RGB")
assert ImageChops.difference(undone, orig).getbbox() is None
print("undone: the image as it was")
PY
  ;;
*)
  fail "no such case"
  ;;
esac
echo "$case_: passed"
