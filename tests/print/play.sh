#!/usr/bin/env bash
# Printing played end to end onto the platform's raster printers, one case
# a script: each runs in a home of its own whose WIN.INI selects the
# printer, prints an image made by ImageMagick and checks the page files
# the spooler leaves in HOME/printed with Python (Pillow for PNG pages).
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
command -v /usr/bin/convert > /dev/null || fail "ImageMagick's convert is needed"
/usr/bin/python3 -c "import PIL" 2> /dev/null || fail "Pillow (python3-pil) is needed"

# home NAME DEVICE DRIVER: a home whose WIN.INI selects the printer on
# FILE:, the screen's gamma off so that the shots show the images' own
# pixels.
home() {
  local h="$work/$1"
  rm -rf "$h"
  mkdir -p "$h/windows"
  printf '[Lumivex]\r\nIniPath=%s\r\n' "$(dos "$h/print.ini")" > "$h/windows/KORVA.INI"
  printf '[UI]\r\nEnableScrGamma=0\r\n' > "$h/print.ini"
  printf '[windows]\r\ndevice=%s,%s,FILE:\r\n[devices]\r\n%s=%s,FILE:\r\n' "$2" "$3" "$2" "$3" > "$h/windows/WIN.INI"
}

# qpd HOME DRIVER KEY=VALUE...: the printer's settings file, [Active].
qpd() {
  local h="$work/$1" f="$work/$1/windows/$2.QPD"
  shift 2
  { printf '[Active]\r\n'; for kv in "$@"; do printf '%s\r\n' "$kv"; done; } > "$f"
}

# play SCRIPT HOME IMAGE
play() {
  local h="$work/$2"
  "$lvplay" --home "$h" "$here/$1.lvp" -- "$lumivex" -K "$work/$3" 2> "$work/err.txt" ||
    fail "script $1 failed: $(cat "$work/err.txt")"
}

# Screen 1 (the program screens), Round, 53 lines per inch at 45 degrees
# on every plate.
screens=(ScreenShape=3 ScreenCFreq=530 ScreenMFreq=530 ScreenYFreq=530 ScreenKFreq=530
         ScreenCAngl=450 ScreenMAngl=450 ScreenYAngl=450 ScreenKAngl=450
         OutputShadow=0 OutputHighlight=255 Color=1 Screen=1 Calibration=0)

case $case_ in
mono)
  # A ramp on the left, a flat 50 % patch on the right, 300 dpi.
  /usr/bin/convert -size 800x500 gradient:'gray(30)-gray(220)' -rotate 90 \
    \( -size 500x800 xc:'gray(128)' \) +append -depth 8 -density 300 -units PixelsPerInch \
    -type Grayscale page.tif
  home home "Mono Raster Printer" LVMONO
  qpd home LVMONO "${screens[@]}"
  play mono home page.tif
  page=$(ls home/printed/JOB*-P01.PBM 2> /dev/null | head -1)
  [ -n "$page" ] || fail "no page was printed: $(ls home/printed 2>&1)"
  /usr/bin/python3 - "$page" <<'PY' || fail "the printed page is not as laid out"
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("1")
W, H = im.size
assert (W, H) == (2550, 3300), im.size
px = im.load()
black = lambda x, y: px[x, y] == 0
# The image: rows through the flat patch (right of the centred marks and
# caption), its right edge where the patch ends; its left edge is where
# the top-left crop mark stands, the light end of the ramp being sparse.
def run(counts, least):
    best, start = (0, 0), None
    for i, c in enumerate(counts + [0]):
        if c >= least and start is None:
            start = i
        if c < least and start is not None:
            best = max(best, (i - start, start))
            start = None
    return best[1], best[1] + best[0]
def box(x0, y0, x1, y1):
    xs = [x for y in range(y0, y1) for x in range(x0, x1) if black(x, y)]
    ys = [y for y in range(y0, y1) for x in range(x0, x1) if black(x, y)]
    return (min(xs), min(ys), max(xs) + 1, max(ys) + 1) if xs else None
c = W // 2
top, bottom = run([sum(black(x, y) for x in range(c + 100, c + 400)) for y in range(H)], 1)
cols = [sum(black(x, y) for y in range(top + 300, top + 500)) for x in range(c, W)]
right = c + run(cols, 1)[1]
mark = box(right - 1100, top - 110, right - 900, top - 40)
assert mark, "no crop mark above the image's left edge"
left = mark[0] + 1
# 1,000 x 800 device pixels (the left edge found from the crop mark may
# lie one pixel inside).
assert right - left in range(999, 1001) and bottom - top == 800, (left, top, right, bottom)
# The flat patch repeats with the 16 x 16 tile both ways.
x0, y0 = left + 650, top + 300
cell = [[px[x0 + i, y0 + j] for i in range(16)] for j in range(16)]
assert any(0 in r for r in cell) and any(255 in r for r in cell), "the patch is screened"
for dy in range(0, 64, 16):
    for dx in range(0, 64, 16):
        for j in range(16):
            for i in range(16):
                assert px[x0 + dx + i, y0 + dy + j] == cell[j][i], (dx, dy, i, j)
# Crop marks 120 long, stopping 30 short of the corners: the top-left
# one's vertical line above the image's left edge.
b = box(left - 5, top - 140, left + 5, top)
assert b and b[1] in range(top - 123, top - 117) and b[3] in range(top - 33, top - 26), b
b = box(left - 140, top - 5, left - 5, top + 5)
assert b and b[0] in range(left - 123, left - 117) and b[2] in range(left - 33, left - 26), b
b = box(right - 5, bottom + 3, right + 5, bottom + 140)
assert b and b[1] in range(bottom + 27, bottom + 33) and b[3] in range(bottom + 118, bottom + 123), b
# Registration marks 90 wide, 30 from the image.
cx = (left + right) // 2
b = box(cx - 70, top - 128, cx + 70, top - 3)
assert b and b[2] - b[0] in range(88, 92) and b[3] in range(top - 31, top - 27), b
b = box(cx - 70, bottom + 3, cx + 70, bottom + 125)
assert b and b[2] - b[0] in range(88, 92) and b[1] in range(bottom + 28, bottom + 32), b
# The gray bar, 600 x 60, centred below the bottom registration mark.
b = box(cx - 400, bottom + 125, cx + 400, bottom + 300)
assert b and b[3] - b[1] in range(52, 61) and b[2] - b[0] in range(580, 601), b
assert abs((b[0] + 300) - cx) <= 12 and b[1] in range(bottom + 148, bottom + 156), b
print(sys.argv[1], "image", (left, top, right, bottom), "gray bar", b)
PY
  ;;
colour)
  /usr/bin/convert -seed 4 -size 600x400 plasma: -level 8%,92% -depth 8 -density 150 -units PixelsPerInch \
    -type TrueColor photo.tif
  home home "Color Raster Printer" LVCOLOR
  qpd home LVCOLOR ScreenShape=0 Color=0 Screen=2 Calibration=0
  play colour home photo.tif
  page=$(ls home/printed/JOB*-P01.PNG 2> /dev/null | head -1)
  [ -n "$page" ] || fail "no page was printed: $(ls home/printed 2>&1)"
  /usr/bin/python3 - "$page" photo.tif <<'PY' || fail "the image does not land pixel for pixel"
import sys
from PIL import Image, ImageChops
page = Image.open(sys.argv[1]).convert("RGB")
src = Image.open(sys.argv[2]).convert("RGB")
assert page.size == (1275, 1650), page.size
box = ImageChops.invert(page).getbbox()
assert box and (box[2] - box[0], box[3] - box[1]) == (600, 400), box
diff = ImageChops.difference(page.crop(box), src).getbbox()
assert diff is None, diff
print(sys.argv[1], "image at", box)
PY
  ;;
copies)
  /usr/bin/convert -size 300x200 gradient: -depth 8 -density 150 -units PixelsPerInch -type Grayscale copy.tif
  home colour "Color Raster Printer" LVCOLOR
  qpd colour LVCOLOR ScreenShape=0 Color=0 Screen=2 Calibration=0
  play copies colour copy.tif
  jobs=$(ls colour/printed | grep -c -- '-P01\.PNG$' || true)
  pages=$(ls colour/printed | grep -c '\.PNG$' || true)
  [ "$jobs" = 3 ] && [ "$pages" = 3 ] || fail "the colour printer made $jobs jobs of $pages pages: $(ls colour/printed)"
  home mono "Mono Raster Printer" LVMONO
  qpd mono LVMONO "${screens[@]}"
  play copies mono copy.tif
  jobs=$(ls mono/printed | grep -c -- '-P01\.PBM$' || true)
  pages=$(ls mono/printed | grep -c '\.PBM$' || true)
  [ "$jobs" = 1 ] && [ "$pages" = 3 ] || fail "the mono printer made $jobs jobs of $pages pages: $(ls mono/printed)"
  ;;
postscript | psmarks | psplates | pslzw)
  # A 900 x 600 RGB image at 300 dpi on the PostScript printer; the job
  # file is rendered by Ghostscript at the printer's 300 dpi on letter
  # paper, whose printable area starts at (75, 75).
  /usr/bin/convert -seed 7 -size 900x600 plasma: -level 8%,92% -depth 8 -density 300 -units PixelsPerInch \
    -type TrueColor photo.tif
  command -v gs > /dev/null || fail "Ghostscript (gs) is needed"
  separation=0 script=postscript level=0 compress=0
  [ "$case_" = psplates ] && separation=1
  [ "$case_" = pslzw ] && level=1 compress=1
  [ "$case_" = psmarks ] && script=psmarks
  home home "PostScript Printer" PSCRIPT
  qpd home PSCRIPT OutputShadow=0 OutputHighlight=255 Color=0 Seperation=$separation Screen=2 Calibration=0 \
    PSLevel=$level AccurateScreen=0 Compress=$compress CompressLevel=75 CompressType=1 ScreenShape=3 \
    ScreenCFreq=600 ScreenMFreq=600 ScreenYFreq=600 ScreenKFreq=600 \
    ScreenCAngl=150 ScreenMAngl=750 ScreenYAngl=0 ScreenKAngl=450
  play $script home photo.tif
  job=home/printed/JOB0001.PS
  [ -f "$job" ] || fail "no PostScript job was printed: $(ls home/printed 2>&1)"
  # The Level 2 operators as calls of undefined names: a Level 1 job must
  # never meet them.
  cat > level1trap.ps <<'PS'
(<<) cvn { lvtrap-dict-open } def (>>) cvn { lvtrap-dict-close } def
/setpagedevice { lvtrap-setpagedevice } def /sethalftone { lvtrap-sethalftone } def
/filter { lvtrap-filter } def /rectfill { lvtrap-rectfill } def
/rectstroke { lvtrap-rectstroke } def /rectclip { lvtrap-rectclip } def
/selectfont { lvtrap-selectfont } def /setcolorspace { lvtrap-setcolorspace } def
/setcolor { lvtrap-setcolor } def /findresource { lvtrap-findresource } def
/currentpagedevice { lvtrap-currentpagedevice } def /setglobal { lvtrap-setglobal } def
/xshow { lvtrap-xshow } def /glyphshow { lvtrap-glyphshow } def
PS
  gsrun() { # DEVICE OUT [TRAP]
    gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE="$1" -r300 -sPAPERSIZE=letter -dFIXEDMEDIA -dUseFastColor \
      -sOutputFile="$2" ${3:+"$3"} "$job" > gs.log 2>&1 || fail "Ghostscript failed on $job: $(head -c 2000 gs.log)"
    ! grep -q Error gs.log || fail "Ghostscript reported: $(head -c 2000 gs.log)"
  }
  if [ "$case_" = psplates ]; then
    gsrun tiffsep plates.tif
    /usr/bin/python3 - "$job" photo.tif plates <<'PY' || fail "the plates Ghostscript separates are not the plates sent"
import re, sys
from PIL import Image
job, src, base = open(sys.argv[1], "rb").read().decode("latin-1"), Image.open(sys.argv[2]), sys.argv[3]
w, h = src.size
x0 = int(re.search(r"/xdest (\d+) def", job).group(1)) + 75
y0 = int(re.search(r"/ydest (\d+) def", job).group(1)) + 75
# The four 8-bit planes of each row, cyan to black, as ink amounts.
start = job.index("true 4 colorimage")
start = job.index("beginimage\r\n", start) + len("beginimage\r\n")
end = job.index("restore", start)
data = bytes.fromhex(re.sub(r"\s", "", job[start:end]))
assert len(data) == 4 * w * h, (len(data), w, h)
for k, name in enumerate(["Cyan", "Magenta", "Yellow", "Black"]):
    plate = Image.open("%s(%s).tif" % (base, name)).convert("L").crop((x0, y0, x0 + w, y0 + h))
    px = plate.load()
    worst = 0
    for y in range(h):
        row = data[(4 * y + k) * w:(4 * y + k + 1) * w]
        for x in range(w):
            worst = max(worst, abs((255 - row[x]) - px[x, y]))
    assert worst == 0, (name, worst)
    print(name, "plate equals 255 minus the plate sent at", (x0, y0))
PY
  else
    gsrun ppmraw page.ppm
    if [ "$level" = 0 ]; then
      gsrun ppmraw trapped.ppm level1trap.ps
    else
      # Level 2 compressed data: the filters are Level 2's own.
      grep -aq "/LZWDecode filter" "$job" || fail "the job holds no LZW image"
      cp page.ppm trapped.ppm
    fi
    /usr/bin/convert page.ppm -crop 1500x1100+225+225 +repage -scale 50% page-crop.png
    /usr/bin/python3 - "$job" photo.tif page.ppm trapped.ppm "$case_" <<'PY' || fail "the printed page is not the image"
import re, sys
from PIL import Image, ImageChops
job = open(sys.argv[1], "rb").read().decode("latin-1")
src = Image.open(sys.argv[2]).convert("RGB")
page, trapped, case = Image.open(sys.argv[3]).convert("RGB"), Image.open(sys.argv[4]).convert("RGB"), sys.argv[5]
assert page.size == (2550, 3300), page.size
assert ImageChops.difference(page, trapped).getbbox() is None, "the Level 1 trap changes the render"
w, h = src.size
x0 = int(re.search(r"/xdest (\d+) def", job).group(1)) + 75
y0 = int(re.search(r"/ydest (\d+) def", job).group(1)) + 75
block = page.crop((x0, y0, x0 + w, y0 + h))
assert ImageChops.difference(block, src).getbbox() is None, "the image block differs"
print("image block at", (x0, y0), "equals the image")
gray = page.convert("L").load()
ink = lambda x, y: gray[x, y] < 128
if case == "psmarks":
    # Each corner's two arms: 90 pixels that end 30 short of the corner,
    # starting 120 out from it, on the image's edge lines.
    corners = [(x0, y0, -1, -1), (x0 + w, y0, 1, -1), (x0 + w, y0 + h, 1, 1), (x0, y0 + h, -1, 1)]
    for cx, cy, sx, sy in corners:
        for horizontal in (True, False):
            inked = []
            for t in range(1, 150):
                # Either pixel line the 1.5-pixel pen touches.
                if horizontal:
                    x = cx + sx * t if sx > 0 else cx - t
                    on = ink(x, cy) or ink(x, cy - 1)
                else:
                    y = cy + sy * t if sy > 0 else cy - t
                    on = ink(cx, y) or ink(cx - 1, y)
                if on:
                    inked.append(t)
            assert inked, (cx, cy, horizontal)
            near, far = min(inked), max(inked)
            assert near in range(29, 33) and far in range(118, 122) and len(inked) >= 88, (cx, cy, horizontal, near, far, len(inked))
    print("crop marks 120 long stopping 30 short of the four corners")
else:
    # Nothing but the image and its caption (the title "&f") above it.
    rest = page.copy()
    rest.paste((255, 255, 255), (x0, y0, x0 + w, y0 + h))
    caption = ImageChops.invert(rest).getbbox()
    assert caption and caption[3] <= y0 and caption[0] >= x0 and caption[2] <= x0 + w, caption
    print("caption at", caption)
PY
  fi
  ;;
*)
  fail "no such case"
  ;;
esac
