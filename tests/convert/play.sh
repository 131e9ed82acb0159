#!/usr/bin/env bash
# Convert To played end to end, one case a script: each runs in a home of
# its own on a 640 x 480 photograph-like TIFF made by ImageMagick and keeps
# its screenshots in OUTDIR/CASE.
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

/usr/bin/convert -seed 5 -size 640x480 plasma: -blur 0x2 -depth 8 photo.tif || fail "ImageMagick's convert is needed"

# play SCRIPT [UI KEY=VALUE...]: SCRIPT.lvp with HOME\ naming the case's
# home, the screen's gamma off so that the shots show the images' own
# pixels, and the [UI] keys given.
play() {
  local script=$1 home="$work/home"
  shift
  mkdir -p "$home/windows"
  printf '[Lumivex]\r\nIniPath=%s\r\n' "$(dos "$home/conv.ini")" > "$home/windows/KORVA.INI"
  { printf '[UI]\r\nEnableScrGamma=0\r\n'; for kv in "$@"; do printf '%s\r\n' "$kv"; done; } > "$home/conv.ini"
  sed -e "s|HOME\\\\|$(dos "$home/" | sed 's/\\/\\\\/g')|" "$here/$script.lvp" > "$work/$script.lvp"
  "$lvplay" --home "$home" "$work/$script.lvp" -- "$lumivex" -K "$work/photo.tif" 2> "$work/err.txt" ||
    fail "script failed: $(cat "$work/err.txt")"
}

case $case_ in
convert)
  play convert
  ;;
inplace)
  play inplace
  # The saved image is the 16-colour conversion: only System 16 colours.
  /usr/bin/python3 - "$work/home/inplace.tif" <<'PY' || fail "the image saved after Redo is not the System 16 conversion"
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
system = {(0,0,0),(170,0,0),(0,170,0),(170,170,0),(0,0,170),(170,0,170),(0,170,170),(85,85,85),
          (170,170,170),(255,0,0),(0,255,0),(255,255,0),(0,0,255),(255,0,255),(0,255,255),(255,255,255)}
used = set(c for _, c in im.getcolors(1 << 16))
assert im.size == (640, 480), im.size
assert used <= system, used - system
print(sys.argv[1], len(used), "System 16 colours")
PY
  ;;
shift)
  play shift
  /usr/bin/convert photo.tif -roll -30+20 -depth 8 rolled.ppm
  /usr/bin/convert home/shift.tif -depth 8 shifted.ppm
  cmp -s rolled.ppm shifted.ppm || fail "the shifted image differs from ImageMagick's -roll -30+20"
  ;;
split)
  play split
  /usr/bin/python3 - photo.tif home/combined.tif home/hsb.tif <<'PY' || fail "the combined images are not the photograph"
import sys
from PIL import Image, ImageChops
src = Image.open(sys.argv[1]).convert("RGB")
rgb = Image.open(sys.argv[2]).convert("RGB")
assert ImageChops.difference(src, rgb).getbbox() is None, "RGB differs"
# Back from HSB within the rounding of hue and saturation, but where the
# three channel bytes happen to be equal: those combine as a gray.
hsb = Image.open(sys.argv[3]).convert("RGB")
a, b = src.load(), hsb.load()
far = [max(abs(p - q) for p, q in zip(a[x, y], b[x, y])) for y in range(src.height) for x in range(src.width)]
grays = sum(1 for d in far if d > 4)
assert grays <= 10, "%d pixels differ by more than 4" % grays
print("RGB identical; HSB within 4 but for", grays, "pixels whose bytes were equal")
PY
  ;;
enlarge)
  play enlarge F1=200 F2=30 F3=60
  /usr/bin/convert photo.tif -bordercolor "rgb(200,30,60)" -border 10 -depth 8 bordered.ppm
  /usr/bin/convert home/enlarge.tif -depth 8 enlarged.ppm
  cmp -s bordered.ppm enlarged.ppm || fail "the enlarged image differs from ImageMagick's -border 10"
  ;;
resample)
  play resample
  size=$(/usr/bin/python3 -c "from PIL import Image; print('%dx%d' % Image.open('home/resample.tif').size)")
  [ "$size" = 320x240 ] || fail "the resampled image is $size"
  ;;
dialogs)
  play dialogs
  ;;
resize)
  # The saved image holds the selection resized to 240 x 225 at Good as
  # libvips' bilinear affine scales it (D / S, top-left aligned: mean
  # difference at most 2.5, largest 8, away from the last row and column),
  # the rest unchanged; the undone image is the photograph.
  play resize CurTool=0 Quality=1010 ShowPanel=0
  /usr/bin/python3 - <<'PY' || fail "the resized selection is not the bilinear resize"
import os, subprocess
from PIL import Image, ImageChops
orig = Image.open("photo.tif").convert("RGB")
got = Image.open("home/resize.tif").convert("RGB")
orig.crop((200, 150, 360, 300)).save("part.png")
subprocess.check_call(["vips", "affine", "part.png", "ref.png", "%r 0 0 %r" % (240 / 160, 225 / 150), "--interpolate",
                       "bilinear", "--extend", "copy", "--oarea", "0 0 240 225"], env=dict(os.environ, VIPS_CONCURRENCY="1"))
ref = Image.open("ref.png").convert("RGB")
total, n, worst = 0, 0, 0
for y in range(480):
    for x in range(640):
        if 200 <= x < 440 and 150 <= y < 375:
            if x < 438 and y < 373:
                d = [abs(a - b) for a, b in zip(got.getpixel((x, y)), ref.getpixel((x - 200, y - 150)))]
                total += sum(d); n += 3; worst = max(worst, max(d))
        else:
            assert got.getpixel((x, y)) == orig.getpixel((x, y)), (x, y)
assert total / n <= 2.5 and worst <= 8, (total / n, worst)
print("resize: 240 x 225 at (200, 150), mean difference from vips %.2f, largest %d" % (total / n, worst))
undone = Image.open("home/undone.tif").convert("RGB")
assert ImageChops.difference(undone, orig).getbbox() is None
print("undone: the photograph")
PY
  ;;
*)
  fail "no such case"
  ;;
esac
