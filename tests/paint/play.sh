#!/usr/bin/env bash
# The painting tools' demonstrations, one per case: each plays its scripts
# through lvplay on plasma images (ImageMagick), the tool and its options
# chosen by a private INI file that KORVA.INI names, and checks the saved
# pixels against a reference computed here from the engine's rules
# (Pillow), or the shots against each other.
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

# play HOME SCRIPT IMAGE [SED] [--screen S] [UI KEY=VALUE...]: SCRIPT.lvp in
# the home HOME of its own opening IMAGE (copied there), whose private INI
# file holds the [UI] keys (screen gamma off, so that the screen shows the
# image's own pixels); SED edits the script.
play() {
  local name=$1 script=$2 image=$3 edit=$4 home="$work/$1" screen=()
  shift 4
  if [ "${1:-}" = --screen ]; then screen=(--screen "$2"); shift 2; fi
  mkdir -p "$home/windows"
  cp "$work/$image" "$home/$image"
  printf '[Lumivex]\r\nIniPath=%s\r\n' "$(dos "$home/paint.ini")" > "$home/windows/KORVA.INI"
  { printf '[UI]\r\nEnableScrGamma=0\r\n'; for kv in "$@"; do printf '%s\r\n' "$kv"; done; } > "$home/paint.ini"
  sed -e "${edit:-s/^//}" "$here/$script.lvp" > "$home/$script.lvp"
  (cd "$home" && "$lvplay" "${screen[@]}" --home "$home" "$script.lvp" -- "$lumivex" -K "$home/$image") \
    2> "$home/err.txt" || fail "$name: script failed: $(cat "$home/err.txt")"
}

brush="CurClass=1 CurTool=2"
colour="F1=30 F2=90 F3=200"

case "$case_" in
stroke)
  /usr/bin/convert -seed 3 -size 640x400 plasma: -depth 8 -density 100 -units PixelsPerInch img.tif ||
    fail "ImageMagick's convert is needed"
  # shellcheck disable=SC2086
  play stroke stroke img.tif "" $brush Tool9=60,5,2,0,5,24,24 $colour
  /usr/bin/python3 "$here/reference.py" stroke img.tif stroke/img.tif stroke ||
    fail "the saved stroke is not the reference's"
  ;;
line)
  /usr/bin/convert -seed 5 -size 480x340 plasma: -depth 8 img.tif || fail "ImageMagick's convert is needed"
  # shellcheck disable=SC2086
  play line line img.tif "" CurClass=1 CurTool=7 Tool14=80,3,40,2,0,0,5,16,16,3,1 $colour
  /usr/bin/python3 "$here/reference.py" line img.tif line/img.tif line || fail "the saved line is not a soft line"
  ;;
types)
  /usr/bin/convert -seed 7 -size 360x260 plasma: -depth 8 rgb.tif || fail "ImageMagick's convert is needed"
  /usr/bin/convert rgb.tif -colorspace gray -depth 8 gray.tif
  /usr/bin/convert rgb.tif -colors 256 -type Palette -depth 8 i256.tif
  /usr/bin/convert rgb.tif -colors 16 -type Palette -depth 4 i16.tif
  /usr/bin/convert rgb.tif -colorspace gray -threshold 50% -type Bilevel -depth 1 bw.tif
  /usr/bin/convert rgb.tif -colorspace CMYK -depth 8 cmyk.tif
  cp rgb.tif half.tif
  for t in gray i256 i16 bw cmyk half; do
    zoom="s/^#ZOOM$//" view="1:1" at="s/^//"
    # At 1:2 the image lies in the middle of the view: the drag stays on it.
    [ $t = half ] && zoom="s/^#ZOOM$/menu View > Zoom Out > 1 : 2/" view="1:2" at="s/30 40 300 200/110 85 270 190/"
    # shellcheck disable=SC2086
    play $t brush $t.tif "s/TITLE/$t.tif/g;s/VIEW/$view/;$zoom;$at" $brush Tool9=100,3,2,0,5,16,16 $colour
    /usr/bin/python3 "$here/reference.py" brush $t.tif $t/$t.tif $t || fail "$t: the stroke is not where it was painted"
  done
  ;;
screens)
  /usr/bin/convert -seed 9 -size 480x320 plasma: -depth 8 img.tif || fail "ImageMagick's convert is needed"
  for s in 8 16; do
    # shellcheck disable=SC2086
    play screen$s screen img.tif "" --screen 1024x768x$s $brush Tool9=70,3,2,0,5,20,20 $colour
    /usr/bin/python3 "$here/reference.py" same screen$s/after.png screen$s/redrawn.png screen$s ||
      fail "$s-bit screen: the tiles drawn during the stroke differ from the redrawn view"
  done
  ;;
palette)
  # Each tab and tool button of the tool palette clicked: the last tool
  # clicked in each class is shown inverted, the first tool of the class
  # not; the class and tool are saved at exit (custom class, index 5).
  /usr/bin/convert -seed 11 -size 200x150 plasma: -depth 8 img.tif || fail "ImageMagick's convert is needed"
  play palette palette img.tif ""
  grep -q '^CurClass=3' palette/paint.ini || fail "CurClass not saved as 3"
  grep -q '^CurTool=5' palette/paint.ini || fail "CurTool not saved as 5"
  /usr/bin/python3 - palette <<'PY' || fail "the palette does not show the tools clicked"
import sys
from PIL import Image, ImageStat
# Client area of the palette at (949, 117); buttons 32 pixels on a 33 grid
# from y 186. The current button of each shot, then a button never current.
cells = {"selection": (0, 3), "painting": (1, 3), "imaging": (1, 2), "custom": (1, 2)}
for name, (col, row) in cells.items():
    im = Image.open("%s/class-%s.png" % (sys.argv[1], name)).convert("L")
    def mean(c, r):
        x, y = 949 + 33 * c, 186 + 33 * r
        return ImageStat.Stat(im.crop((x + 2, y + 2, x + 30, y + 30))).mean[0]
    assert mean(col, row) < 100, (name, "current button not inverted", mean(col, row))
    assert mean(0, 0) > 150, (name, "first button inverted", mean(0, 0))
print("palette: each class shows its last tool clicked")
PY
  ;;
*)
  fail "no such case"
  ;;
esac
echo "$case_: passed"
