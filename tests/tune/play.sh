#!/usr/bin/env bash
# Negative (Ctrl+9) played end to end through lvplay on 640 x 480 TIFFs
# that ImageMagick makes (RGB, gray, CMYK, 16-colour, 1-bit), on a 24-bit
# and an 8-bit screen; the saved files are checked against ImageMagick's
# -negate (RGB, gray) or the complement of the original's bytes, pixels
# or palette (Pillow); a dragged rectangle changes alone.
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

# play NAME IMAGE SED [--screen S]: negative.lvp in a home of its own
# opening IMAGE (copied there), screen gamma off; SED edits the script.
play() {
  local name=$1 image=$2 edit=$3 home="$work/$1" screen=()
  shift 3
  if [ "${1:-}" = --screen ]; then screen=(--screen "$2"); shift 2; fi
  mkdir -p "$home/windows"
  cp "$work/$image" "$home/$image"
  printf '[Lumivex]\r\nIniPath=%s\r\n' "$(dos "$home/tune.ini")" > "$home/windows/KORVA.INI"
  printf '[UI]\r\nCurClass=0\r\nCurTool=0\r\nEnableScrGamma=0\r\nShowPanel=0\r\n' > "$home/tune.ini"
  sed -e "s|TITLE|$image|" -e "s|HOME\\\\|$(dos "$home/" | sed 's/\\/\\\\/g')|" -e "${edit:-s/^//}" \
    "$here/negative.lvp" > "$home/negative.lvp"
  (cd "$home" && "$lvplay" "${screen[@]}" --home "$home" negative.lvp -- "$lumivex" -K "$home/$image") \
    2> "$home/err.txt" || fail "$name: script failed: $(cat "$home/err.txt")"
  [ -s "$home/out.tif" ] || fail "$name: out.tif was not saved"
}

# check KIND ORIGINAL SAVED [BOX]: the saved file is the negative of the
# original (inside BOX x0,y0,x1,y1 only, the rest unchanged).
check() {
  /usr/bin/python3 - "$@" <<'PY' || fail "$2: the saved image is not its negative"
import subprocess, sys, tempfile
from PIL import Image, ImageChops
kind, orig, saved = sys.argv[1:4]
box = tuple(int(v) for v in sys.argv[4].split(",")) if len(sys.argv) > 4 else None
a, b = Image.open(orig), Image.open(saved)
if kind == "magick":
    ref = tempfile.mktemp(suffix=".tif")
    subprocess.run(["/usr/bin/convert", orig, "-negate", ref], check=True)
    want = Image.open(ref)
    if box:
        keep = a.copy()
        keep.paste(want.crop(box), box[:2])
        want = keep
    assert b.mode == a.mode, (a.mode, b.mode)
    assert ImageChops.difference(want.convert("RGB"), b.convert("RGB")).getbbox() is None
elif kind == "bytes":  # CMYK: every byte complemented
    assert b.mode == "CMYK", b.mode
    assert ImageChops.difference(ImageChops.invert(a), b).getbbox() is None
elif kind == "bits":
    assert b.mode == "1", b.mode
    assert ImageChops.difference(ImageChops.invert(a.convert("L")), b.convert("L")).getbbox() is None
elif kind == "palette":  # indices kept, palette complemented
    assert b.mode == "P", b.mode
    assert list(a.getdata()) == list(b.getdata()), "indices changed"
    pa, pb = a.getpalette()[:48], b.getpalette()[:48]
    assert pb == [255 - v for v in pa], (pa[:6], pb[:6])
print(saved, "is the", kind, "negative")
PY
}

convert=/usr/bin/convert
case "$case_" in
types)
  $convert -seed 3 -size 640x480 plasma: -depth 8 rgb.tif || fail "ImageMagick's convert is needed"
  $convert rgb.tif -colorspace gray -depth 8 gray.tif
  $convert rgb.tif -colorspace CMYK -depth 8 cmyk.tif
  $convert rgb.tif -colors 16 -type Palette -depth 4 i16.tif
  $convert rgb.tif -colorspace gray -threshold 50% -type Bilevel -depth 1 bw.tif
  for screen in 24 8; do
    play rgb$screen rgb.tif "" --screen 1024x768x$screen
    check magick rgb.tif rgb$screen/out.tif
    play gray$screen gray.tif "" --screen 1024x768x$screen
    check magick gray.tif gray$screen/out.tif
    play cmyk$screen cmyk.tif "" --screen 1024x768x$screen
    check bytes cmyk.tif cmyk$screen/out.tif
    play bw$screen bw.tif "" --screen 1024x768x$screen
    check bits bw.tif bw$screen/out.tif
    play i16$screen i16.tif \
      's/^#UNDO$/key Ctrl+Z\nwait\nshot undone.png\nkey Ctrl+Z\nwait\nshot redone.png/' --screen 1024x768x$screen
    check palette i16.tif i16$screen/out.tif
  done
  ;;
rect)
  $convert -seed 5 -size 640x480 plasma: -depth 8 rgb.tif || fail "ImageMagick's convert is needed"
  # The view's canvas starts 8 pixels in: image (200, 100)-(439, 299).
  play rect rgb.tif 's/^#DRAG$/drag 208 108 447 307 in "rgb.tif (1:1)"\nwait/;s/^#COMMIT$/click "rgb.tif (1:1)" 60 60 right\nwait/'
  check magick rgb.tif rect/out.tif 200,100,440,300
  ;;
autotonal)
  # Image > Tune > Auto Tonal Adjustment on a dark photograph, the same in
  # gray, and a flat image; each saved file equals autotone.py's reference
  # (the flat one unchanged).
  $convert rose: -resize '640x480!' -evaluate multiply 0.6 -depth 8 rgb.tif || fail "ImageMagick's convert is needed"
  $convert rose: -resize '640x480!' -colorspace gray -depth 8 gray.tif
  $convert -size 640x480 'xc:rgb(90,140,200)' -depth 8 flat.tif
  for kind in rgb gray flat; do
    home="$work/$kind"
    mkdir -p "$home/windows"
    cp "$kind.tif" "$home/img.tif"
    printf '[Lumivex]\r\nIniPath=%s\r\n' "$(dos "$home/tune.ini")" > "$home/windows/KORVA.INI"
    printf '[UI]\r\nCurClass=0\r\nCurTool=0\r\nEnableScrGamma=0\r\nShowPanel=0\r\n' > "$home/tune.ini"
    cp "$here/autotonal.lvp" "$home/"
    (cd "$home" && "$lvplay" --home "$home" autotonal.lvp -- "$lumivex" -K "$home/img.tif") 2> "$home/err.txt" ||
      fail "$kind: script failed: $(cat "$home/err.txt")"
    /usr/bin/python3 "$here/autotone.py" "$kind.tif" "$home/img.tif" || fail "$kind: not the reference's adjustment"
  done
  ;;
levels)
  # Brightness & Contrast on a 24-bit screen (RGB and gray plasmas) saved
  # and compared with levels.py's formulas, and on an 8-bit screen, where
  # Cancel leaves the gray file as it was; its Sample area folded and
  # reopened; Gray Balance, Tonal Correction, Hue & Saturation, Color Balance and
  # Posterization each set, applied and saved.
  $convert -seed 3 -size 640x480 plasma: -depth 8 rgb.tif || fail "ImageMagick's convert is needed"
  $convert -seed 4 -size 640x480 plasma: -colorspace gray -depth 8 gray.tif
  $convert gray.tif +level 20%,80% -depth 8 narrow.tif
  # level NAME IMAGE SCRIPT SCREEN: SCRIPT on a copy of IMAGE in a home of its own.
  level() {
    local home="$work/$1"
    mkdir -p "$home/windows"
    cp "$2" "$home/$2"
    printf '[Lumivex]\r\nIniPath=%s\r\n' "$(dos "$home/tune.ini")" > "$home/windows/KORVA.INI"
    printf '[UI]\r\nCurClass=0\r\nCurTool=0\r\nEnableScrGamma=0\r\nShowPanel=0\r\n' > "$home/tune.ini"
    sed -e "s|TITLE|$2|" "$here/$3" > "$home/$3"
    (cd "$home" && "$lvplay" --screen "$4" --home "$home" "$3" -- "$lumivex" -K "$home/$2") 2> "$home/err.txt" ||
      fail "$1: script failed: $(cat "$home/err.txt")"
  }
  for kind in rgb gray; do
    level bc$kind $kind.tif levelbc.lvp 1024x768x24
    /usr/bin/python3 "$here/levels.py" bc $kind.tif bc$kind/$kind.tif 30 25 || fail "bc$kind: not the reference"
  done
  level bc8 gray.tif level8bit.lvp 800x600x8
  /usr/bin/python3 "$here/levels.py" same gray.tif bc8/gray.tif || fail "bc8: the file changed"
  level fold gray.tif levelfold.lvp 1024x768x24
  # cmd NAME IMAGE KEYS: levelcmd.lvp with the keys that open and set a dialog.
  cmd() {
    local home="$work/$1"
    mkdir -p "$home/windows"
    cp "$2" "$home/$2"
    printf '[Lumivex]\r\nIniPath=%s\r\n' "$(dos "$home/tune.ini")" > "$home/windows/KORVA.INI"
    printf '[UI]\r\nCurClass=0\r\nCurTool=0\r\nEnableScrGamma=0\r\nShowPanel=0\r\n' > "$home/tune.ini"
    sed -e "s|^#KEYS$|$3|" -e "s|TITLE|$2|" "$here/levelcmd.lvp" > "$home/levelcmd.lvp"
    (cd "$home" && "$lvplay" --screen 1024x768x24 --home "$home" levelcmd.lvp -- "$lumivex" -K "$home/$2") \
      2> "$home/err.txt" || fail "$1: script failed: $(cat "$home/err.txt")"
  }
  cmd graybal narrow.tif 'key Ctrl+4\nwait\nset @71 1.60\npress @106'
  /usr/bin/python3 "$here/levels.py" gamma narrow.tif graybal/narrow.tif 1.60 auto || fail "graybal: not the reference"
  cmd tonal rgb.tif 'key Ctrl+3\nwait\nset @71 0.75'
  /usr/bin/python3 "$here/levels.py" gamma rgb.tif tonal/rgb.tif 0.75 || fail "tonal: not the reference"
  cmd huesat rgb.tif 'key Ctrl+8\nwait\nset @72 120\nset @71 -30\npress @101'
  /usr/bin/python3 "$here/levels.py" huesat rgb.tif huesat/rgb.tif 120 -30 || fail "huesat: not the reference"
  cmd colorbal rgb.tif 'key Ctrl+5\nwait\npress @110\npress @110\npress @110\npress @110\npress @110'
  /usr/bin/python3 "$here/levels.py" warmer rgb.tif colorbal/rgb.tif || fail "colorbal: not warmer"
  cmd poster rgb.tif 'menu Image > Tune > Posterization...\nwait\nset @71 5'
  /usr/bin/python3 "$here/levels.py" poster rgb.tif poster/rgb.tif 5 || fail "poster: not the reference"
  ;;
*)
  fail "no such case"
  ;;
esac
echo "$case_: passed"
