#!/usr/bin/env bash
# The plug-in hosts' demonstrations, one per case: lumivex played by
# lvplay with the test modules (copied from build/testmodules) in the
# directory KORVA.INI's [PLUG IN] section names; the saved pixels checked
# against ImageMagick.
#   play.sh CASE LVPLAY LUMIVEX MODULES MKNE OUTDIR
set -euo pipefail
case_=$1 lvplay=$2 lumivex=$3 modules=$4 mkne=$5 out=$6
here=$(cd "$(dirname "$0")" && pwd)
modules=$(cd "$modules" && pwd)
mkdir -p "$out"
work="$(cd "$out" && pwd)/$case_"
rm -rf "$work"
mkdir -p "$work/plug" "$work/windows"
cd "$work"

fail() { echo "$case_: $*" >&2; exit 1; }
dos() { echo "c:$1" | tr / '\\'; }

cp "$modules"/LVTFILT.8BF "$modules"/LVTFILT.8BF.so "$modules"/LVTACQ.8BA "$modules"/LVTACQ.8BA.so \
  "$modules"/LVTEXP.8BE "$modules"/LVTEXP.8BE.so "$work/plug/"
# A module without its native library, under a category of its own.
"$mkne" "$work/plug/NOSO.8BF" "menu:int:1:No Stand-in" "info:int:1:26:Other Tests" || fail "mkne failed"
printf '[Lumivex]\r\nIniPath=%s\r\n[PLUG IN]\r\nPLUGINDIR0=%s\r\n' "$(dos "$work/plug.ini")" "$(dos "$work/plug")" \
  > "$work/windows/KORVA.INI"
# The rectangle selection tool, the screen's gamma off.
printf '[UI]\r\nCurClass=0\r\nCurTool=0\r\nEnableScrGamma=0\r\nShowPanel=0\r\n' > "$work/plug.ini"

# play SCRIPT [IMAGE]: SCRIPT.lvp in the home, opening IMAGE when given.
play() {
  sed -e "s|HOME\\\\|$(dos "$work/" | sed 's/\\/\\\\/g')|" "$here/$1.lvp" > "$work/$1.lvp"
  "$lvplay" --home "$work" "$work/$1.lvp" -- "$lumivex" -K ${2:+"$work/$2"} 2> "$work/err.txt" ||
    fail "script failed: $(cat "$work/err.txt")"
}

case "$case_" in
invert)
  /usr/bin/convert -seed 3 -size 640x480 plasma: -depth 8 img.tif || fail "ImageMagick's convert is needed"
  /usr/bin/convert img.tif -negate -depth 8 negated.tif
  play invert img.tif
  /usr/bin/python3 - <<'PY' || fail "the saved image is not ImageMagick's negation"
from PIL import Image, ImageChops
got = Image.open("img.tif").convert("RGB")
want = Image.open("negated.tif").convert("RGB")
assert got.size == (640, 480), got.size
assert ImageChops.difference(got, want).getbbox() is None, "pixels differ"
PY
  grep -q "slot 1 selector 5 result 0" windows/LVTFILT.LOG || fail "the module was not finished"
  ;;
acquire)
  play acquire
  [ -s windows/LVTEXP.PNM ] || fail "Export PNM wrote nothing"
  /usr/bin/python3 - <<'PY' || fail "the exported image is not the acquired formula"
from PIL import Image
im = Image.open("windows/LVTEXP.PNM").convert("RGB")
assert im.size == (97, 61), im.size
px = im.load()
bad = [(x, y) for y in range(61) for x in range(97)
       if px[x, y] != ((2 * x) % 256, (3 * y) % 256, (x + y) % 256)]
assert not bad, bad[:5]
PY
  grep -q "slot 1 selector 3 result 0" windows/LVTACQ.LOG || fail "the acquire module was not finished"
  ;;
menus)
  /usr/bin/convert -size 64x48 xc:gray50 -depth 8 img.tif || fail "ImageMagick's convert is needed"
  play menus img.tif
  ;;
select)
  /usr/bin/convert -seed 3 -size 640x480 plasma: -depth 8 img.tif || fail "ImageMagick's convert is needed"
  play select img.tif
  /usr/bin/python3 - <<'PY' || fail "the inverted or the undone image is wrong"
from PIL import Image, ImageChops, ImageOps
src = Image.open("img.tif").convert("RGB")
inv = Image.open("inverted.tif").convert("RGB")
box = (100, 80, 300, 220)
want = src.copy()
want.paste(ImageOps.invert(src.crop(box)), box)
assert ImageChops.difference(inv, want).getbbox() is None, "Invert Bands changed more or less than the rectangle"
assert ImageChops.difference(Image.open("undone.tif").convert("RGB"), src).getbbox() is None, "Undo did not bring it back"
PY
  ;;
*)
  fail "no such case"
  ;;
esac
echo "$case_: passed"
