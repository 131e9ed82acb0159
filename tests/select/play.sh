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

# play NAME [UI KEY=VALUE...]: NAME.lvp in a home of its own whose private
# INI file holds the [UI] keys; the saved image is NAME/out.tif.
play() {
  local name=$1 home="$work/$1"
  shift
  mkdir -p "$home/windows"
  printf '[Lumivex]\r\nIniPath=%s\r\n' "$(dos "$home/sel.ini")" > "$home/windows/KORVA.INI"
  { printf '[UI]\r\nCurClass=0\r\n'; for kv in "$@"; do printf '%s\r\n' "$kv"; done; } > "$home/sel.ini"
  sed "s|out.tif|$(dos "$home/out.tif" | sed 's/\\/\\\\/g')|" "$here/$name.lvp" > "$home/$name.lvp"
  (cd "$home" && "$lvplay" --home "$home" "$name.lvp" -- "$lumivex" -K "$work/sel.tif") 2> "$home/err.txt" ||
    fail "$name: script failed: $(cat "$home/err.txt")"
  [ -s "$home/out.tif" ] || fail "$name: nothing saved"
}

# alpha NAME X0 Y0 X1 Y1: the saved alpha is 255 on exactly that
# rectangle (inclusive) and 0 elsewhere; none means no selection.
alpha() {
  /usr/bin/python3 - "$work/$1/out.tif" "${@:2}" <<'PY' || fail "$1: the alpha channel is not the selection"
import sys
from PIL import Image
im = Image.open(sys.argv[1])
if sys.argv[2] == "none":
    assert im.mode != "RGBA" or im.getchannel("A").getextrema() == (0, 0), im.mode
    sys.exit(0)
assert im.mode == "RGBA", im.mode
a = im.getchannel("A")
x0, y0, x1, y1 = map(int, sys.argv[2:6])
box = a.point(lambda v: 255 if v else 0).getbbox()
assert box == (x0, y0, x1 + 1, y1 + 1), box
assert a.crop((x0, y0, x1 + 1, y1 + 1)).getextrema() == (255, 255)
print(sys.argv[1], "alpha", box)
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

case "$case_" in
rect)
  play rect CurTool=0 EnableScrGamma=0
  alpha rect 100 80 299 219
  ants rect/rect-1x.png 1 100 80 299 219
  ants rect/rect-4x.png 4 100 80 299 219
  ;;
*)
  fail "no such case"
  ;;
esac
echo "$case_: passed"
