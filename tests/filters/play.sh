#!/usr/bin/env bash
# The Effects filters played end to end through lvplay on 640 x 480 TIFFs
# that ImageMagick makes: each command through its menu item (Focus by
# Ctrl+U) with settings other than the defaults, Test 1, Test 2 and
# Preview shots, OK, File > Save As; every saved file equals the
# reference of fixedref.py (libvips' sums, the filter's rule); a
# rectangle and an ellipse selection; a green-channel view; Ctrl+U on a
# 16-colour image; Gaussian Blur on a 4000 x 3000 image stopped by Esc at
# once and shot in the middle of its run.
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
convert=/usr/bin/convert

# home NAME IMAGE [INI LINES...]: a home of its own with IMAGE copied in.
home() {
  local name=$1 image=$2 dir="$work/$1"
  shift 2
  mkdir -p "$dir/windows"
  cp "$work/$image" "$dir/$image"
  printf '[Lumivex]\r\nIniPath=%s\r\n' "$(dos "$dir/filt.ini")" > "$dir/windows/KORVA.INI"
  printf '[UI]\r\nCurClass=0\r\nCurTool=0\r\nEnableScrGamma=0\r\nShowPanel=0\r\n' > "$dir/filt.ini"
  for line in "$@"; do
    sed -i "/^${line%%=*}=/d" "$dir/filt.ini"
    printf '%s\r\n' "$line" >> "$dir/filt.ini"
  done
}

# play NAME IMAGE OPEN CAPTION SET1 SET2 [SELECT COMMIT [INI...]]: filter.lvp
# with its place-holders filled ("\n" parts lines).
play() {
  local name=$1 image=$2 open=$3 caption=$4 set1=$5 set2=$6 select=${7:-} commit=${8:-}
  shift 6; shift $(( $# < 2 ? $# : 2 ))
  home "$name" "$image" "$@"
  local dir="$work/$name"
  sed -e "s|TITLE|$image|" -e "s|CAPTION|$caption|" -e "s|HOME\\\\|$(dos "$dir/" | sed 's/\\/\\\\/g')|" \
    -e "s|^#OPEN$|$open|" -e "s|^#SET1$|$set1|" -e "s|^#SET2$|$set2|" -e "s|^#SELECT$|$select|" \
    -e "s|^#COMMIT$|$commit|" "$here/filter.lvp" > "$dir/filter.lvp"
  (cd "$dir" && "$lvplay" --home "$dir" filter.lvp -- "$lumivex" -K "$dir/$image") \
    2> "$dir/err.txt" || fail "$name: script failed: $(cat "$dir/err.txt")"
  [ -s "$dir/out.tif" ] || fail "$name: out.tif was not saved"
  for s in test1 test2 preview after; do [ -s "$dir/$s.png" ] || fail "$name: no $s.png"; done
}

ref() { /usr/bin/python3 "$here/fixedref.py" "$@" || fail "$3: not the reference"; }
kref() { /usr/bin/python3 "$here/kernref.py" "$@" || fail "$3: not the reference"; }

images() {
  $convert -seed 3 -size 640x480 plasma: -depth 8 rgb.tif || fail "ImageMagick's convert is needed"
  $convert rgb.tif -colorspace gray -depth 8 gray.tif
}

soften="menu Effects > Soften > Blur..."
case "$case_" in
fixed)
  images
  play blur rgb.tif "$soften" Blur "set @71 2" "set @71 4"
  ref blur 4 rgb.tif blur/out.tif
  play sharpen gray.tif "menu Effects > Sharpen > Sharpen..." Sharpen "set @71 3" "set @71 5"
  ref sharpen 5 gray.tif sharpen/out.tif
  play edge rgb.tif "menu Effects > Sharpen > Edge Enhancement..." "Edge Enhancement" "set @71 2" "set @71 5"
  ref edge 5 rgb.tif edge/out.tif
  play findgray gray.tif "menu Effects > Sharpen > Find Edge..." "Find Edge" "select @81 Vertical" \
    "select @81 Horizontal\nkey Alt+I"
  ref findedge 12 gray.tif findgray/out.tif
  play findrgb rgb.tif "menu Effects > Sharpen > Find Edge..." "Find Edge" "key Alt+I" "select @81 Vertical"
  ref findedge 11 rgb.tif findrgb/out.tif
  play focusrgb rgb.tif "key Ctrl+U" Focus "set @71 -2" "set @71 -3"
  ref focus -3 rgb.tif focusrgb/out.tif
  play focusgray gray.tif "key Ctrl+U" Focus "set @71 4" "set @71 2"
  ref focus 2 gray.tif focusgray/out.tif
  ;;
select)
  images
  # The view's canvas starts 8 pixels in: image (200, 100)-(439, 299).
  play rect rgb.tif "$soften" Blur "set @71 2" "set @71 3" 'drag 208 108 447 307 in "rgb.tif (1:1)"\nwait' \
    'click "rgb.tif (1:1)" 60 60 right\nwait'
  ref blur 3 rgb.tif rect/out.tif box 200,100,440,300
  play ellipse gray.tif "menu Effects > Sharpen > Sharpen..." Sharpen "set @71 1" "set @71 3" \
    'drag 58 48 258 198 in "gray.tif (1:1)"\nwait' 'click "gray.tif (1:1)" 600 440 right\nwait' CurTool=2
  ref sharpen 3 gray.tif ellipse/out.tif ellipse 50,40,250,190
  play green rgb.tif "$soften" Blur "set @71 1" "set @71 5" 'menu Image > Channel > Green\nwait' \
    'menu Image > Channel > RGB\nwait'
  ref blur 5 rgb.tif green/out.tif channel 1
  ;;
focus16)
  $convert -seed 3 -size 640x480 plasma: -colors 16 -type Palette -depth 4 i16.tif || fail "ImageMagick's convert is needed"
  home i16 i16.tif
  sed -e "s|TITLE|i16.tif|" "$here/focus16.lvp" > i16/focus16.lvp
  (cd i16 && "$lvplay" --home "$work/i16" focus16.lvp -- "$lumivex" -K "$work/i16/i16.tif") 2> i16/err.txt ||
    fail "script failed: $(cat i16/err.txt)"
  cmp -s i16.tif i16/i16.tif || fail "the file changed"
  ;;
soften)
  images
  play gauss gray.tif "menu Effects > Soften > Gaussian Blur..." "Gaussian Blur" "set @71 4" "set @71 30"
  kref gauss gray.tif gauss/out.tif 30
  play average rgb.tif "menu Effects > Soften > Average..." Average "set @71 4" "set @71 3"
  kref average rgb.tif average/out.tif 3
  play maximum gray.tif "menu Effects > Soften > Maximum..." Maximum "set @71 3" "set @71 7"
  kref maximum gray.tif maximum/out.tif 7
  play median gray.tif "menu Effects > Soften > Median..." Median "set @71 3" "set @71 5"
  kref median gray.tif median/out.tif 5
  play minimum rgb.tif "menu Effects > Soften > Minimum..." Minimum "set @71 7" "set @71 3"
  kref minimum rgb.tif minimum/out.tif 3
  play despeckle gray.tif "menu Effects > Noise > Despeckle..." Despeckle "set @71 2" "set @71 4"
  kref despeckle gray.tif despeckle/out.tif 4
  play contour gray.tif "menu Effects > Sharpen > Trace Contour..." "Trace Contour" "set @71 100" \
    "press @32\npress @35\nset @71 140"
  kref contour gray.tif contour/out.tif 1 1 140
  ;;
special)
  images
  play noise rgb.tif "menu Effects > Noise > Add Noise..." "Add Noise" "set @71 20" "press @32\nset @71 40"
  kref noise rgb.tif noise/out.tif 40 1
  play emboss rgb.tif "menu Effects > Special > Emboss..." Emboss "set @71 3" "press @40\nset @71 4"
  kref emboss rgb.tif emboss/out.tif 6 4
  play diffuse gray.tif "menu Effects > Special > Diffuse..." Diffuse "set @71 6" "set @71 3"
  kref diffuse gray.tif diffuse/out.tif 3
  play mono rgb.tif "menu Effects > Special > Monochrome..." Monochrome "press @32" "press @31"
  kref mono rgb.tif mono/out.tif
  play motion gray.tif "menu Effects > Special > Motion Blur..." "Motion Blur" "set @71 7" \
    "set @71 9\nset @72 30\npress @32"
  kref motion gray.tif motion/out.tif 9 30 1
  play mosaic rgb.tif "menu Effects > Special > Mosaic..." Mosaic "set @71 8" "press @256\nset @71 12\nset @72 6"
  kref mosaic rgb.tif mosaic/out.tif 12 6
  ;;
large)
  # A 4000 x 3000 image: Esc right after OK, then a shot in the middle of
  # the run; after Undo the saved file holds the original pixels.
  $convert -seed 5 -size 4000x3000 plasma: -depth 8 big.tif || fail "ImageMagick's convert is needed"
  home big big.tif
  sed -e "s|TITLE|big.tif|" -e "s|HOME\\\\|$(dos "$work/big/" | sed 's/\\/\\\\/g')|" "$here/large.lvp" > big/large.lvp
  (cd big && "$lvplay" --screen 1024x768x24 --home "$work/big" large.lvp -- "$lumivex" -K "$work/big/big.tif") \
    2> big/err.txt || fail "script failed: $(cat big/err.txt)"
  /usr/bin/python3 - big.tif big/out.tif <<'PY' || fail "the undone image differs from the original"
import sys
from PIL import Image
a, b = (Image.open(p).convert("RGB") for p in sys.argv[1:3])
sys.exit(0 if a.size == b.size and a.tobytes() == b.tobytes() else 1)
PY
  ;;
*)
  fail "no such case"
  ;;
esac
echo "$case_: passed"
