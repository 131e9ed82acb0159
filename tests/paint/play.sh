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
pages)
  # Each brush page shown with F3 on an RGB, a 256-colour and a black and
  # white image; the airbrush's float comes with its page (Tool7's flag).
  /usr/bin/convert -seed 13 -size 600x400 plasma: -depth 8 rgb.tif || fail "ImageMagick's convert is needed"
  /usr/bin/convert rgb.tif -colors 256 -type Palette -depth 8 i256.tif
  /usr/bin/convert rgb.tif -colorspace gray -threshold 50% -type Bilevel -depth 1 bw.tif
  for t in rgb i256 bw; do
    for tool in "1 0 air" "1 2 brush" "1 3 eraser" "1 6 smudge" "1 7 line" "2 0 clone" "2 2 blur" "2 4 lighten" "0 3 wand" "1 -17 eyedrop"; do
      # shellcheck disable=SC2086
      set -- $tool
      play "$t-$3" pages $t.tif "s/TITLE/$t.tif (1:1)/" CurClass=$1 CurTool=$2 ShowPanel=0 \
        Tool7=50,5,50,20,0,2,0,5,24,24,0,1,1
    done
  done
  play menu pagemenu rgb.tif "s/TITLE/rgb.tif (1:1)/" CurClass=2 CurTool=0 ShowPanel=0
  /usr/bin/python3 - "$work" <<'PY' || fail "the ribbon is not shown by F3"
import glob, os, sys
from PIL import Image
def ribbon_line(path):  # a black line across the strip's bottom, left of the palette
    im = Image.open(path).convert("RGB")
    return any(all(im.getpixel((x, y)) == (0, 0, 0) for x in range(0, 900, 7)) for y in range(40, 130))
for d in sorted(glob.glob(os.path.join(sys.argv[1], "*-*"))):
    assert not ribbon_line(os.path.join(d, "hidden.png")), d + ": shown before F3"
    assert ribbon_line(os.path.join(d, "shown.png")), d + ": not shown after F3"
print("pages: the ribbon shows each page after F3")
PY
  [ -s menu/menu.png ] || fail "no menu.png"
  ;;
erase)
  # The eraser to white across a CMYK and a 16-colour image: on the saved
  # files the line's pixels carry no ink and index 15.
  /usr/bin/convert -seed 19 -size 360x260 plasma: -depth 8 rgb.tif || fail "ImageMagick's convert is needed"
  /usr/bin/convert rgb.tif -colorspace CMYK -depth 8 cmyk.tif
  /usr/bin/convert rgb.tif -colors 16 -type Palette -depth 4 i16.tif
  for t in cmyk i16; do
    # shellcheck disable=SC2086
    play $t brush $t.tif "s/TITLE/$t.tif/g;s/VIEW/1:1/" CurClass=1 CurTool=3 ShowPanel=0 Tool10=100,1,2,0,0,1,4,10,10
  done
  /usr/bin/python3 - "$work" <<'PY' || fail "the eraser's line is not white"
import sys
from PIL import Image
w = sys.argv[1]
cmyk = Image.open(w + "/cmyk/cmyk.tif")
i16 = Image.open(w + "/i16/i16.tif")
assert cmyk.mode == "CMYK" and i16.mode == "P", (cmyk.mode, i16.mode)
# the drag runs from image (22, 32) to (292, 192)
for k in range(0, 11):
    x, y = 22 + 27 * k, 32 + 16 * k
    assert cmyk.getpixel((x, y)) == (0, 0, 0, 0), ("cmyk", x, y, cmyk.getpixel((x, y)))
    assert i16.getpixel((x, y)) == 15, ("i16", x, y, i16.getpixel((x, y)))
orig = Image.open(w + "/cmyk.tif")
assert cmyk.getpixel((300, 20)) == orig.getpixel((300, 20)), "away from the line the image is kept"
print("erase: no ink on CMYK, index 15 on 16 colours")
PY
  ;;
lastsaved)
  # Erase To Last Saved gives back the file's pixels exactly.
  /usr/bin/convert -seed 23 -size 600x400 plasma: -depth 8 img.tif || fail "ImageMagick's convert is needed"
  # shellcheck disable=SC2086
  play lastsaved lastsaved img.tif "" $brush ShowPanel=0 Tool9=100,3,2,0,5,16,16 Tool10=100,1,2,0,0,3,4,30,30 $colour
  /usr/bin/python3 - "$work" <<'PY' || fail "the erased line is not the saved file's"
import sys
from PIL import Image, ImageChops
w = sys.argv[1]
a, b = Image.open(w + "/img.tif").convert("RGB"), Image.open(w + "/lastsaved/img.tif").convert("RGB")
painted = Image.open(w + "/lastsaved/painted.png").convert("RGB")
assert ImageChops.difference(a, b).getbbox() is None, ImageChops.difference(a, b).getbbox()
print("lastsaved: the file's pixels came back exactly")
PY
  ;;
pick)
  # The eyedropper's click picks the pixel of the file into the foreground.
  /usr/bin/convert -seed 17 -size 300x200 plasma: -depth 8 img.tif || fail "ImageMagick's convert is needed"
  play pick pick img.tif "" CurTool=-17 ShowPanel=0
  want=$(/usr/bin/python3 -c "from PIL import Image; print('%d,%d,%d' % Image.open('img.tif').convert('RGB').getpixel((100, 80)))")
  got=$(tr -d '\r' < pick/paint.ini | awk -F= '/^\[/{ui=($0=="[UI]")} ui&&$1=="F1"{r=$2} ui&&$1=="F2"{g=$2} ui&&$1=="F3"{b=$2} END{print r "," g "," b}')
  [ "$got" = "$want" ] || fail "picked $got, the file has $want"
  ;;
fill)
  # The bucket fill on shapes in flat colours under a noisy sky: similarity
  # 0 and 40, soft edge 12, opacity 50 with Always and Hue Only, the green
  # channel's view, a 256-colour image; fills undone and redone.
  /usr/bin/convert -size 500x350 xc:'rgb(120,170,230)' -attenuate 0.4 +noise Uniform \
    -fill 'rgb(90,90,90)' -draw 'rectangle 0,260 499,349' -fill 'rgb(200,60,40)' -draw 'rectangle 40,150 200,300' \
    -fill 'rgb(40,160,60)' -draw 'circle 330,220 330,290' -fill 'rgb(230,200,40)' -draw 'polygon 420,120 480,250 380,250' \
    -alpha off -depth 8 img.tif || fail "ImageMagick's convert is needed"
  /usr/bin/convert img.tif -colors 256 -type Palette -depth 8 i256.tif
  # fills NAME TITLE [X Y SHOT | undo SHOT | menu PATH | line LINE]...: the
  # lines replacing CLICKS.
  fills() {
    local file="$work/$1.clicks" title=$2
    shift 2
    : > "$file"
    while [ $# -gt 0 ]; do
      if [ "$1" = undo ]; then
        printf 'key Ctrl+Z\nwait\nshot %s-undo.png\nkey Ctrl+Z\nwait\nshot %s-redo.png\n' "$2" "$2" >> "$file"
        shift 2
      elif [ "$1" = menu ] || [ "$1" = line ]; then
        { [ "$1" = menu ] && printf 'menu %s\nwait\n' "$2" || printf '%s\nwait\n' "$2"; } >> "$file"
        shift 2
      else
        printf 'click "%s" %s %s\nwait\nshot %s.png\n' "$title" "$1" "$2" "$3" >> "$file"
        shift 3
      fi
    done
    echo "s/TITLE/$title/"$'\n'"/^CLICKS\$/{r $file"$'\n'"d}"
  }
  bucket="CurClass=1 CurTool=5 ShowPanel=0" magenta="F1=250 F2=20 F3=160"
  # shellcheck disable=SC2086
  play flat fill img.tif "$(fills flat 'img.tif (1:1)' 128 238 rect 258 28 sky0 undo sky0)" $bucket $magenta Tool12=100,0,0,2
  # shellcheck disable=SC2086
  play soft fill img.tif "$(fills soft 'img.tif (1:1)' 258 28 sky40 undo sky40)" $bucket $magenta Tool12=100,40,12,2
  # shellcheck disable=SC2086
  play half fill img.tif "$(fills half 'img.tif (1:1)' 338 228 half undo half)" $bucket $magenta Tool12=50,10,0,2
  # shellcheck disable=SC2086
  play hue fill img.tif "$(fills hue 'img.tif (1:1)' 338 228 hue)" $bucket $magenta Tool12=100,10,0,3
  # shellcheck disable=SC2086
  play green fill img.tif "$(fills green 'img.tif (1:1)' menu 'Image > Channel > Green' 128 238 green)" $bucket $magenta \
    Tool12=100,0,0,2
  # shellcheck disable=SC2086
  play indexed fill i256.tif "$(fills indexed 'i256.tif (1:1)' 128 238 indexed undo indexed)" $bucket \
    Tool12=100,30,8,2 F1=230 F2=200 F3=40
  # An ellipse selected over the sky and the rectangle, then the bucket
  # chosen on the palette (the painting tab, then its button): the fill
  # stays inside and floating.
  # shellcheck disable=SC2086
  play ellipse fill img.tif "$(fills ellipse 'img.tif (1:1)' line 'drag 68 88 318 278 in "img.tif (1:1)"' \
    line 'shot selected.png' line 'click 993 167' line 'click 996 268' 258 28 ellipse-sky 128 238 ellipse-rect \
    menu 'Select > None' line 'shot dropped.png')" CurClass=0 CurTool=2 ShowPanel=0 $magenta Tool12=100,40,0,2
  ;;
grad)
  # Gradients of the five shapes, Repeat 3 with Ping-Pong, Banding, the
  # custom colours with start 20 %, HSB increasing and decreasing, Expand
  # off; on gray and CMYK images. Options: shape, model, colours, start,
  # middle, end, runs (Repeat + 1), expand, ping-pong, banding, mode.
  /usr/bin/convert -size 500x350 xc:'rgb(120,170,230)' -fill 'rgb(200,60,40)' -draw 'rectangle 40,150 200,300' \
    -alpha off -depth 8 img.tif || fail "ImageMagick's convert is needed"
  /usr/bin/convert img.tif -colorspace gray -depth 8 gray.tif
  /usr/bin/convert img.tif -colorspace CMYK -depth 8 cmyk.tif
  gradient="CurClass=1 CurTool=4 ShowPanel=0 F1=250 F2=220 F3=30 B1=20 B2=40 B3=160"
  drag() { echo "s/^DRAG\$/drag $2 in \"$1 (1:1)\"/;s/TITLE/$1 (1:1)/"; }
  for c in "linear img 0,0,0,0,50,100,1,1,0,0,2 68_188_428_208" "circular img 1,0,0,0,50,100,1,1,0,0,2 258_183_338_263" \
    "elliptical img 2,0,0,0,50,100,2,1,0,0,2 258_183_408_243" "square img 3,0,0,0,50,100,1,1,0,0,2 258_183_338_253" \
    "rectangular img 4,0,0,0,50,100,3,1,0,0,2 258_183_338_223" "pingpong img 0,0,0,0,50,100,4,1,1,0,2 68_58_188_178" \
    "banding img 0,0,0,0,50,100,1,1,0,1,2 68_188_428_188" "custom img 0,0,2,20,50,100,1,1,0,0,2 18_188_498_188" \
    "hsbup img 0,1,0,0,50,100,1,1,0,0,2 18_188_498_188" "hsbdown img 0,2,0,0,50,100,1,1,0,0,2 18_188_498_188" \
    "noexpand img 1,0,0,0,50,100,1,0,0,0,2 258_183_338_263" "gray gray 0,0,0,0,50,100,1,1,0,0,2 68_188_428_208" \
    "cmyk cmyk 0,1,0,0,50,100,1,1,0,0,2 68_188_428_208"; do
    # shellcheck disable=SC2086
    set -- $c
    # shellcheck disable=SC2086
    play "$1" grad "$2.tif" "$(drag "$2.tif" "${4//_/ }")" $gradient "Tool11=$3"
  done
  ;;
crop)
  # The crop frame dragged, moved and pulled, then cropped by a double
  # click, undone and redone; with Resample To 300 x 200 at 150 ppi; with
  # the ribbon shown, its fields filled from the frame.
  /usr/bin/convert -seed 17 -size 500x350 plasma: -alpha off -depth 8 img.tif || fail "ImageMagick's convert is needed"
  crop="CurClass=1 CurTool=-20"
  # shellcheck disable=SC2086
  play plain crop img.tif "s/TITLE/img.tif (1:1)/g;s/^EXTRA\$//" $crop ShowPanel=0
  # shellcheck disable=SC2086
  # The page takes the resample resolution from the image: one of 150 ppi.
  /usr/bin/convert img.tif -density 150 -units PixelsPerInch res.tif
  # shellcheck disable=SC2086
  play resample cropres res.tif "s/img.tif/res.tif/g" $crop ShowPanel=1 Tool22=1,150,72,0,0,300,200
  size=$(/usr/bin/identify -format '%wx%h %x' resample/res.tif)
  case "$size" in 300x200\ 150*) ;; *) fail "the resampled crop is $size, not 300x200 at 150 ppi" ;; esac
  # shellcheck disable=SC2086
  play ribbon crop img.tif "s/TITLE/img.tif (1:1)/g;s/^EXTRA\$/shot page.png/" $crop ShowPanel=1
  ;;
clone)
  # Clone aligned by point, by horizontal mirror, and a pattern copy with
  # a pattern smaller than the brush; each saved file checked by Pillow
  # along the strokes' centre lines, where the hard tip copies exactly.
  /usr/bin/convert -seed 29 -size 600x400 plasma: -depth 8 img.tif || fail "ImageMagick's convert is needed"
  clone="CurClass=2 CurTool=0 ShowPanel=0"
  play point clone img.tif "" $clone Tool15=100,1,0,2,0,0,0,1,0,5,16,16
  play mirror clonemirror img.tif "" $clone Tool15=100,1,0,2,0,1,0,0,0,5,16,16
  play pattern clonepattern img.tif "" CurClass=0 CurTool=0 ShowPanel=0 Tool15=100,1,0,2,0,0,1,0,0,5,24,24
  /usr/bin/python3 - "$work" <<'PY' || fail "the cloned pixels are not their sources"
import sys
from PIL import Image
w = sys.argv[1]
o = Image.open(w + "/img.tif").convert("RGB")
p = Image.open(w + "/point/img.tif").convert("RGB")
# aligned by point: both strokes copy from 260 left and 110 up
for y in range(200, 261):
    assert p.getpixel((380, y)) == o.getpixel((120, y - 110)), ("first stroke", y)
for x in range(390, 451):
    assert p.getpixel((x, 200)) == o.getpixel((x - 260, 90)), ("second stroke", x)
assert p.getpixel((390, 200)) == o.getpixel((130, 90))
m = Image.open(w + "/mirror/img.tif").convert("RGB")
for x in range(380, 441):
    assert m.getpixel((x, 200)) == o.getpixel((120 + 380 - x - 1, 90)), ("mirror", x)
t = Image.open(w + "/pattern/img.tif").convert("RGB")
# the pattern's mask weighs the coverage by (255 x 255) >> 8: within 1
near = lambda a, b: all(abs(a[k] - b[k]) <= 1 for k in range(3))
fits = [(pw, ph) for pw in range(8, 14) for ph in range(6, 12)
        if all(near(t.getpixel((x, y)), o.getpixel((50 + (x - 300) % pw, 40 + (y - 200) % ph)))
               for x in range(300, 401) for y in range(196, 205))]
assert len(fits) == 1, ("pattern sizes that fit", fits)
print("clone: aligned by point and mirrored exactly, the %d x %d pattern repeated" % fits[0])
PY
  ;;
brushes)
  # An airbrush stroke and smudge strokes at effects 100 and 1 across a
  # plasma image: outside the brush's reach the saved file is unchanged;
  # the airbrush moves the line toward the foreground; smudge at 100 leaves
  # the start's patch at the end, at 1 the end stays near its own pixels.
  /usr/bin/convert -seed 31 -size 480x300 plasma: -depth 8 img.tif || fail "ImageMagick's convert is needed"
  # shellcheck disable=SC2086
  play air strokes img.tif "" CurClass=1 CurTool=0 ShowPanel=0 Tool7=60,1,50,20,0,2,0,5,24,24,0,1,0 $colour
  play smudge100 strokes img.tif "" CurClass=1 CurTool=6 ShowPanel=0 Tool13=100,1,2,30,0,5,16,16
  play smudge1 strokes img.tif "" CurClass=1 CurTool=6 ShowPanel=0 Tool13=1,1,2,30,0,5,16,16
  /usr/bin/python3 - "$work" <<'PY' || fail "the brush strokes are not where they were painted"
import sys
from PIL import Image, ImageChops
w = sys.argv[1]
o = Image.open(w + "/img.tif").convert("RGB")
def box(im, x, y, r):
    return [im.getpixel((i, j)) for j in range(y - r, y + r) for i in range(x - r, x + r)]
for name, reach in (("air", 13), ("smudge100", 9), ("smudge1", 9)):
    im = Image.open("%s/%s/img.tif" % (w, name)).convert("RGB")
    bbox = ImageChops.difference(o, im).getbbox()
    assert bbox and bbox[0] >= 60 - reach and bbox[2] <= 360 + reach and bbox[1] >= 100 - reach and bbox[3] <= 100 + reach, (name, bbox)
a = Image.open(w + "/air/img.tif").convert("RGB")
fg = (30, 90, 200)
d = lambda c: sum(abs(c[k] - fg[k]) for k in range(3))
assert all(d(a.getpixel((x, 100))) < d(o.getpixel((x, 100))) or o.getpixel((x, 100)) == fg for x in range(80, 340, 10))
s100 = Image.open(w + "/smudge100/img.tif").convert("RGB")
assert box(s100, 360, 100, 2) == box(o, 60, 100, 2), "effect 100 carries the first patch to the end"
s1 = Image.open(w + "/smudge1/img.tif").convert("RGB")
near = sum(abs(a_ - b_) for p, q in zip(box(s1, 360, 100, 8), box(o, 360, 100, 8)) for a_, b_ in zip(p, q))
far = sum(abs(a_ - b_) for p, q in zip(box(s1, 360, 100, 8), box(o, 60, 100, 8)) for a_, b_ in zip(p, q))
assert near * 4 < far, ("effect 1 smears only a little", near, far)
print("brushes: the airbrush paints toward the foreground, smudge at 100 drags, at 1 barely")
PY
  ;;
retouch)
  # Blur 3 over a one-pixel white dot on black gives a 3 x 3 block of 28;
  # sharpen 5 by the image's corner, where the missing neighbours repeat
  # the edge pixels: under the brush's middle the saved pixels are the
  # kernel's (Pillow, written out here), outside its reach the image's.
  /usr/bin/convert -size 160x100 xc:black -fill white -draw "point 80 50" -type TrueColor -depth 8 dot.tif ||
    fail "ImageMagick's convert is needed"
  /usr/bin/convert -seed 41 -size 160x100 plasma: -depth 8 img.tif
  play blur retouch dot.tif "s/img.tif/dot.tif/" CurClass=2 CurTool=2 ShowPanel=0 Tool17=3,1,2,0,5,24,24
  play sharpen retouch img.tif "" CurClass=2 CurTool=3 ShowPanel=0 Tool18=5,1,2,0,5,24,24
  /usr/bin/python3 - "$work" <<'PY' || fail "the blurred or sharpened pixels are not the kernel's"
import sys
from PIL import Image
w = sys.argv[1]
b = Image.open(w + "/blur/dot.tif").convert("RGB")
for y in range(44, 57):
    for x in range(74, 87):
        want = 28 if abs(x - 80) <= 1 and abs(y - 50) <= 1 else 0
        assert b.getpixel((x, y)) == (want,) * 3, ("blur", x, y, b.getpixel((x, y)))
o = Image.open(w + "/img.tif").convert("RGB")
s = Image.open(w + "/sharpen/img.tif").convert("RGB")
W, H = o.size
k = {2: 0, 1: -1, 0: -2}, {2: -1, 1: -5, 0: -8}, {2: -2, 1: -8, 0: 128}  # [dy][dx], dy, dx = 2, 1, 0 first
def weight(dy, dx):
    return k[2 - dy][dx]
def sharpen(x, y, c):
    t = 0
    for j in range(-2, 3):
        for i in range(-2, 3):
            xx, yy = min(max(x + i, 0), W - 1), min(max(y + j, 0), H - 1)
            t += weight(abs(j), abs(i)) * o.getpixel((xx, yy))[c]
    return 0 if t <= 0 else 255 if t >= 255 * 60 else t // 60
clicks = ((80, 50), (2, 2))
for y in range(H):
    for x in range(W):
        d = min((x - cx) ** 2 + (y - cy) ** 2 for cx, cy in clicks)
        if d <= 8 * 8:
            assert s.getpixel((x, y)) == tuple(sharpen(x, y, c) for c in range(3)), ("sharpen", x, y)
        elif d > 14 * 14:
            assert s.getpixel((x, y)) == o.getpixel((x, y)), ("outside the brush", x, y)
print("retouch: blur 3 spreads the dot to a 3 x 3 block of 28, sharpen 5 at the corner is the kernel's")
PY
  ;;
samples)
  # The eyedropper's polygon, freehand and line samples: each saves the
  # mean of the pixels on the dragged outline (Pillow) as the foreground.
  /usr/bin/convert -seed 37 -size 300x200 plasma: -depth 8 img.tif || fail "ImageMagick's convert is needed"
  play polygon sample img.tif "" CurTool=-17 ShowPanel=0 Tool23=0,2
  play freehand sample img.tif "" CurTool=-17 ShowPanel=0 Tool23=0,3
  play line sample img.tif "s/128 118/168 38/" CurTool=-17 ShowPanel=0 Tool23=0,4
  for k in polygon freehand line; do
    if [ $k = line ]; then pts="[(x, 30) for x in range(40, 161)]"; else pts="[(40 + i, 30 + i) for i in range(81)]"; fi
    want=$(/usr/bin/python3 -c "
from PIL import Image
im = Image.open('img.tif').convert('RGB'); p = $pts
print(','.join(str(sum(im.getpixel(q)[c] for q in p) // len(p)) for c in range(3)))")
    got=$(tr -d '\r' < $k/paint.ini | awk -F= '/^\[/{ui=($0=="[UI]")} ui&&$1=="F1"{r=$2} ui&&$1=="F2"{g=$2} ui&&$1=="F3"{b=$2} END{print r "," g "," b}')
    [ "$got" = "$want" ] || fail "$k: picked $got, the mean on the outline is $want"
  done
  ;;
custom)
  # The custom tool class arranged in its dialog, saved, loaded, installed
  # in the palette and saved again at exit to the current file.
  /usr/bin/convert -seed 29 -size 64x48 plasma: -depth 8 img.tif || fail "ImageMagick's convert is needed"
  play custom custom img.tif "" ShowPanel=0
  tr -d '\r' < custom/mine.ctl | grep -qx "CustomTools=4,-1,14,17,18,2,-1,0" ||
    fail "the class saved at exit is not the arranged one: $(cat custom/mine.ctl)"
  tr -d '\r' < custom/paint.ini | grep -qi "^CustomTools=.*mine.ctl$" || fail "the current file is not remembered"
  ;;
selpage)
  # A fixed size in inches keeps its value in the unit from image to image;
  # the marquee's extent on screen (1:1) is the size in pixels.
  /usr/bin/convert -size 400x300 xc:'#4080c0' -depth 8 -type TrueColor -density 100 -units PixelsPerInch a.tif &&
    /usr/bin/convert -size 700x400 xc:'#c08040' -depth 8 -type TrueColor -density 300 -units PixelsPerInch b.tif ||
    fail "ImageMagick's convert is needed"
  home="$work/selpage"
  mkdir -p "$home/windows"
  cp a.tif b.tif "$home/"
  printf '[Lumivex]\r\nIniPath=%s\r\n' "$(dos "$home/paint.ini")" > "$home/windows/KORVA.INI"
  printf '[UI]\r\nEnableScrGamma=0\r\nCurClass=0\r\nCurTool=0\r\nUnit=1\r\n' > "$home/paint.ini"
  (cd "$home" && "$lvplay" --home "$home" "$here/selpage.lvp" -- "$lumivex" -K "$home/a.tif" "$home/b.tif") \
    2> "$home/err.txt" || fail "script failed: $(cat "$home/err.txt")"
  /usr/bin/python3 - "$home" <<'PY' || fail "the fixed sizes are not 200 x 100 and 600 x 300 pixels"
import sys
from PIL import Image, ImageChops
h = sys.argv[1]
for name, want in (("a", (200, 100)), ("b", (600, 300))):
    before = Image.open(f"{h}/{name}-before.png").convert("RGB")
    after = Image.open(f"{h}/{name}-sel.png").convert("RGB")
    box = ImageChops.difference(before, after).crop((0, 95, 940, 745)).getbbox()
    assert box and (box[2] - box[0], box[3] - box[1]) == want, (name, box)
print("selpage: 200 x 100 at 100 dpi, 600 x 300 at 300 dpi")
PY
  ;;
text)
  # 36-point Arial at 100 dpi, outline with a shadow of X 8, Y -6 points.
  /usr/bin/convert -seed 3 -size 640x400 plasma: -depth 8 -density 100 -units PixelsPerInch img.tif ||
    fail "ImageMagick's convert is needed"
  opts="CurTool=55 Tool21=0,0,0,0,1,0,1000,1005,36,8,-6,255,65535,Arial"
  # The scripts name their files in their home as HOME\NAME.
  at() { echo "s|HOME|$(dos "$work/$1" | sed 's/\\/\\\\/g')|g"; }
  # shellcheck disable=SC2086
  play text text img.tif "$(at text)" $opts
  /usr/bin/python3 "$here/textcheck.py" direct img.tif text/direct.png text/update.png text/undo.png text/undone.tif ||
    fail "the placed, updated or undone text is wrong"
  [ "$(/usr/bin/compare -metric AE img.tif text/undone.tif null: 2>&1)" = 0 ] ||
    fail "ImageMagick sees the undone image differ from the original"
  # shellcheck disable=SC2086
  play textmodes textmodes img.tif "$(at textmodes)" CurTool=55 Tool21=0,0,0,0,0,0,1000,1005,36,0,0,255,65535,Arial
  /usr/bin/python3 "$here/textcheck.py" smooth img.tif textmodes/aa.tif || fail "the anti-aliased text is not smooth"
  mkdir -p textfile
  printf 'Line one\nLine two\nLine three\n' > textfile/lf.txt
  printf 'Dos one\r\nDos two\r\n' > textfile/crlf.txt
  # shellcheck disable=SC2086
  play textfile textfile img.tif "$(at textfile)" $opts
  ;;
tones)
  # Lighten and darken 100 % with a hard brush across a plasma image turn
  # the row under the brush's centre to 255 and 0; dodge and burn
  # "Increase Contrast" spreads the row's tones; outside the brush's reach
  # nothing changes. The dodge and burn page's menu with a user effect.
  /usr/bin/convert -seed 41 -size 480x300 plasma: -depth 8 img.tif || fail "ImageMagick's convert is needed"
  play lighten strokes img.tif "" CurClass=2 CurTool=4 ShowPanel=0 Tool19=100,1,0,0,5,24,24
  play darken strokes img.tif "" CurClass=2 CurTool=5 ShowPanel=0 Tool20=100,1,0,0,5,24,24
  play dodge strokes img.tif "" CurClass=2 CurTool=1 ShowPanel=0 Tool16=10,0,-10,25,1,0,5,24,24
  play menu pagemenu img.tif "s/TITLE/img.tif (1:1)/" CurClass=2 CurTool=1 ShowPanel=0 HMS_UserDef=1 \
    "HMS_UserDef0=Soft light,10,0,-5,30"
  /usr/bin/python3 - "$work" <<'PY' || fail "the tone strokes are not what their rules give"
import statistics, sys
from PIL import Image, ImageChops
w = sys.argv[1]
o = Image.open(w + "/img.tif").convert("RGB")
for name in ("lighten", "darken", "dodge"):
    im = Image.open("%s/%s/img.tif" % (w, name)).convert("RGB")
    bbox = ImageChops.difference(o, im).getbbox()
    assert bbox and bbox[0] >= 60 - 12 and bbox[2] <= 360 + 12 and bbox[1] >= 100 - 12 and bbox[3] <= 100 + 12, (name, bbox)
    row = [im.getpixel((x, 100)) for x in range(70, 351)]
    if name == "lighten":
        assert all(p == (255, 255, 255) for p in row), name
    elif name == "darken":
        assert all(p == (0, 0, 0) for p in row), name
    else:
        before = [v for x in range(70, 351) for v in o.getpixel((x, 100))]
        after = [v for p in row for v in p]
        assert statistics.pstdev(after) > statistics.pstdev(before), (statistics.pstdev(before), statistics.pstdev(after))
print("tones: lighten 255 and darken 0 under the centre, dodge and burn spreads the tones")
PY
  [ -s menu/menu.png ] || fail "no menu.png"
  ;;
pad)
  # The Practice Pad's Sample with the paintbrush, smudge, blur, sharpen
  # and clone tools current on RGB, gray and CMYK images: each pad shot
  # looked at, its colours counted here (bands of the tool's colours and
  # blocks are few, a softened middle and the spectrum many).
  /usr/bin/convert -seed 43 -size 200x150 plasma: -depth 8 rgb.tif || fail "ImageMagick's convert is needed"
  /usr/bin/convert rgb.tif -colorspace gray -depth 8 gray.tif
  /usr/bin/convert rgb.tif -colorspace cmyk -depth 8 cmyk.tif
  for kind in rgb gray cmyk; do
    for tool in "brush 1 2" "smudge 1 6" "blur 2 2" "sharpen 2 3" "clone 2 0"; do
      set -- $tool
      play "$kind-$1" pad $kind.tif "s/TITLE/$kind.tif/" CurClass=$2 CurTool=$3 ShowPanel=0
    done
  done
  /usr/bin/python3 - "$work" <<'PY' || fail "a pad does not show its tool's pattern"
import sys
from PIL import Image
w = sys.argv[1]
def colours(name):
    im = Image.open(f"{w}/{name}/pad.png").convert("RGB")
    return len(set(im.getdata()))
# Bands and blocks are few flat colours; a blurred or sharpened middle and
# the clone's spectrum or ramp are many.
# A CMYK pad shows its four bands whatever the tool.
for kind in ("rgb", "gray"):
    flat, soft = colours(f"{kind}-brush"), colours(f"{kind}-sharpen")
    assert flat < 40 and colours(f"{kind}-smudge") < 40 and colours(f"{kind}-blur") < 40, (kind, "flat")
    assert soft > flat, (kind, "sharpen", soft, flat)
    assert colours(f"{kind}-clone") > 100, (kind, "clone")
assert all(colours(f"cmyk-{t}") < 40 for t in ("brush", "smudge", "blur", "sharpen", "clone"))
PY
  ;;
shapeedit)
  /usr/bin/convert -seed 3 -size 400x300 plasma: -depth 8 -density 100 -units PixelsPerInch img.tif ||
    fail "ImageMagick's convert is needed"
  # shellcheck disable=SC2086
  play edit shapeedit img.tif "s/TITLE/img.tif (1:1)/" $brush ShowPanel=0
  /usr/bin/python3 - "$work/edit" <<'PY' || fail "the edited shape is not what was drawn"
import sys
from PIL import Image, ImageChops
d = sys.argv[1]
def grid(name, n, cell, x0, y0):  # the editor's cells, True where black
    im = Image.open("%s/%s" % (d, name)).convert("RGB")
    return [[im.getpixel((x0 + cell * c + cell // 2, y0 + cell * r + cell // 2)) == (0, 0, 0) for c in range(n)]
            for r in range(n)]
arrow = grid("2arrow.png", 24, 9, 363, 304)
# The 1-pixel shaft from cell (2, 22) to (20, 4) in one fast drag: every cell of it.
assert all(arrow[22 - i][2 + i] for i in range(0, 19)), "a gap in the shaft"
assert all(arrow[r][c] for r in range(3, 6) for c in range(12, 21)), "the 3-pixel arm"
assert all(arrow[r][c] for r in range(2, 17) for c in range(18, 23)), "the 5-pixel arm"
assert not arrow[12][5], "paint off the strokes"
white = grid("3white.png", 24, 9, 363, 304)
assert not any(white[r][c] for r in range(11, 16) for c in range(9, 14)), "the right button paints white"
assert grid("4undo.png", 24, 9, 363, 304) == arrow, "undo restores the arrow"
assert grid("5redo.png", 24, 9, 363, 304) == white, "a second undo redoes"
assert not any(any(r) for r in grid("7white.png", 48, 4, 375, 316)), "Fill White"
loaded = grid("8loaded.png", 48, 4, 375, 316)
assert loaded == grid("6resampled.png", 48, 4, 375, 316), "the loaded shape is the saved one"
raw = open(d + "/arrow.shp", "rb").read()
assert len(raw) == 16 + 48 * 48, len(raw)
assert [[raw[16 + 48 * r + c] == 0 for c in range(48)] for r in range(48)] == loaded, "the file holds the shape"
before = Image.open(d + "/9ok.png").convert("RGB")
after = Image.open(d + "/10dab.png").convert("RGB")
box = [(x, y) for x in range(440, 590) for y in range(330, 470) if before.getpixel((x, y)) != after.getpixel((x, y))]
xs, ys = [p[0] for p in box], [p[1] for p in box]
assert box and max(xs) - min(xs) < 48 and max(ys) - min(ys) < 48, "one dab of at most 48 x 48"
# Edit... from Change Brush Shape edits the custom arrow; Cancel leaves the dialog as it was.
assert grid("12edit.png", 48, 4, 375, 316) == loaded, "Edit... shows the current custom shape"
change = Image.open(d + "/11change.png").convert("RGB").crop((316, 308, 708, 550))
back = Image.open(d + "/13back.png").convert("RGB").crop((316, 308, 708, 550))
assert ImageChops.difference(change.crop((0, 0, 300, 242)), back.crop((0, 0, 300, 242))).getbbox() is None, \
    "Cancel of the editor changes the dialog"
print("shapeedit: the arrow, white, undo and redo, resample, fill, save and load, the dab, Edit... and Cancel")
PY
  ;;
*)
  fail "no such case"
  ;;
esac
echo "$case_: passed"
