#!/usr/bin/env bash
# Colour management's scripted demonstrations, one per case: each plays a
# script through lvplay as a user would and checks what it left behind.
#   play.sh CASE LVPLAY LUMIVEX OUTDIR
set -euo pipefail
case_=$1 lvplay=$2 lumivex=$3 out=$4
here=$(cd "$(dirname "$0")" && pwd)
work="$out/$case_"
rm -rf "$work"
mkdir -p "$work"
cd "$work"
home="$work/home"

fail() { echo "$case_: $*" >&2; exit 1; }

case "$case_" in
firststart)
  # The first start asks the kit and builds the CMYK table, writing
  # KVCMGR.CFG and KVSEP.TBL; the second start reads both and writes
  # neither.
  cp "$here/firststart.lvp" .
  "$lvplay" --home "$home" firststart.lvp -- "$lumivex" -K || fail "first start failed"
  cfg="$home/windows/KVCMGR.CFG" tbl="$home/bin/KVSEP.TBL"
  [ -s "$cfg" ] || fail "no KVCMGR.CFG"
  [ "$(stat -c %s "$tbl")" = 292123 ] || fail "KVSEP.TBL is not 292,123 bytes"
  mv started.png first.png
  cp "$cfg" cfg.first
  before=$(stat -c %Y.%N "$tbl")
  sleep 1
  "$lvplay" --home "$home" firststart.lvp -- "$lumivex" -K || fail "second start failed"
  cmp -s "$cfg" cfg.first || fail "KVCMGR.CFG was rewritten"
  [ "$(stat -c %Y.%N "$tbl")" = "$before" ] || fail "KVSEP.TBL was rewritten"
  mv started.png second.png
  ;;
setup)
  cp "$here/setup.lvp" .
  "$lvplay" --home "$home" setup.lvp -- "$lumivex" -K || fail "script failed"
  [ -s setup.png ] || fail "no setup.png"
  ;;
reopen)
  # The saved file's first page holds the opened file's pixels exactly
  # (Pillow reads both).
  dos="c:$(pwd | tr / '\\\\')"
  sed "s|WORK\\\\|$(printf '%s' "$dos" | sed 's/\\/\\\\/g')\\\\|" "$here/reopen.lvp" > reopen.lvp
  /usr/bin/convert -size 300x200 -seed 29 plasma:fractal -depth 8 -type TrueColor -compress LZW photo.tif ||
    fail "ImageMagick's convert is needed"
  "$lvplay" --home "$home" reopen.lvp -- "$lumivex" -K "$work/photo.tif" 2> err.txt || fail "script failed: $(cat err.txt)"
  for f in opened saved; do [ -s "$f.png" ] || fail "no $f.png"; done
  /usr/bin/python3 - photo.tif again.tif <<'PY' || fail "again.tif differs from photo.tif"
import sys
from PIL import Image
a, b = (Image.open(p) for p in sys.argv[1:3])
sys.exit(0 if a.mode == b.mode == "RGB" and a.size == b.size and a.tobytes() == b.tobytes() else 1)
PY
  ;;
foreign)
  # A TIFF that names another monitor and carries its profile (sRGB with
  # gamma 2.6 curves) opens converted to sRGB: the saved pixels are
  # Pillow's ImageCms conversion of the file's within 1 level.
  dos="c:$(pwd | tr / '\\\\')"
  sed "s|WORK\\\\|$(printf '%s' "$dos" | sed 's/\\/\\\\/g')\\\\|" "$here/foreign.lvp" > foreign.lvp
  /usr/bin/convert -size 300x200 -seed 29 plasma:fractal -depth 8 -type TrueColor plasma.ppm ||
    fail "ImageMagick's convert is needed"
  /usr/bin/python3 - plasma.ppm foreign.tif want.ppm <<'PY' || fail "Pillow is needed"
import io, struct, sys
from PIL import Image, ImageCms, TiffImagePlugin
img = Image.open(sys.argv[1]).convert('RGB')
srgb = ImageCms.ImageCmsProfile(ImageCms.createProfile('sRGB'))
data = bytearray(srgb.tobytes())
for i in range(struct.unpack('>I', data[128:132])[0]):
    at = 132 + 12 * i
    sig, off, size = struct.unpack('>4sII', data[at:at + 12])
    if sig in (b'rTRC', b'gTRC', b'bTRC'):
        data[off:off + 14] = b'curv' + bytes(4) + struct.pack('>IH', 1, 0x0299)
        data[at + 8:at + 12] = struct.pack('>I', 14)
data[84:100] = bytes(16)
ifd = TiffImagePlugin.ImageFileDirectory_v2()
ifd[34391] = bytes(data); ifd.tagtype[34391] = 1
ifd[34392] = 'Other Monitor'; ifd.tagtype[34392] = 2
img.save(sys.argv[2], tiffinfo=ifd)
ImageCms.profileToProfile(img, ImageCms.ImageCmsProfile(io.BytesIO(bytes(data))), srgb).save(sys.argv[3])
PY
  "$lvplay" --home "$home" foreign.lvp -- "$lumivex" -K "$work/foreign.tif" 2> err.txt || fail "script failed: $(cat err.txt)"
  for f in opened saved; do [ -s "$f.png" ] || fail "no $f.png"; done
  /usr/bin/python3 - want.ppm again.tif <<'PY' || fail "again.tif is not the converted file"
import sys
from PIL import Image, ImageChops
a, b = (Image.open(p).convert('RGB') for p in sys.argv[1:3])
most = max(hi for lo, hi in ImageChops.difference(a, b).getextrema()) if a.size == b.size else 256
print('largest difference', most)
sys.exit(0 if most <= 1 else 1)
PY
  ;;
gamma)
  # Monitor Gamma over lvgamma.tif: the 50 % gray step shows through the
  # screen gamma of 1.80, then after Preview at 2.20 of each channel
  # (255 x (128 / 255)^(1 / g), truncated); OK writes 220 three times.
  cp "$here/gamma.lvp" .
  "$lvplay" --screen 1024x768x24 --home "$home" gamma.lvp -- "$lumivex" -K 2> err.txt || fail "script failed: $(cat err.txt)"
  for f in target preview zoomed after; do [ -s "$f.png" ] || fail "no $f.png"; done
  /usr/bin/python3 - target.png preview.png <<'PY' || fail "the target does not show the gamma"
import sys
from PIL import Image
def has(path, v):
    im = Image.open(path).convert("RGB")
    return im.getcolors(1 << 20) and any(c == (v, v, v) and n > 2000 for n, c in im.getcolors(1 << 20))
want = [int(255 * (128 / 255) ** (1 / g)) for g in (1.8, 2.2)]
sys.exit(0 if has(sys.argv[1], want[0]) and has(sys.argv[2], want[1]) and not has(sys.argv[2], want[0]) else 1)
PY
  for k in GammaR GammaG GammaB; do grep -q "^$k=220" "$home/bin/LUMIVEX.INI" || fail "$k=220 was not written"; done
  ;;
proof)
  # Soft Proof of an RGB photograph (ImageMagick's rose), screen gamma
  # off: the original window shows the file's pixels exactly, the proof
  # window Pillow's ImageCms soft proof of them (sRGB shown as the press
  # prints it) within 1 level.
  cp "$here/proof.lvp" .
  /usr/bin/convert rose: -resize 400% -depth 8 -type TrueColor photo.tif || fail "ImageMagick's convert is needed"
  mkdir -p "$home/bin"
  printf '[UI]\r\nEnableScrGamma=0\r\n' > "$home/bin/LUMIVEX.INI"
  "$lvplay" --screen 1024x768x24 --home "$home" proof.lvp -- "$lumivex" -K "$work/photo.tif" 2> err.txt ||
    fail "script failed: $(cat err.txt)"
  for f in dialog device proof; do [ -s "$f.png" ] || fail "no $f.png"; done
  /usr/bin/python3 - proof.png photo.tif "$home/kcms" <<'PY' || fail "the proof is not the press's view of the photograph"
import sys
from PIL import Image, ImageCms
shot, photo, kcms = sys.argv[1:4]
s, p = Image.open(shot).convert("RGB"), Image.open(photo).convert("RGB")
srgb, press = (ImageCms.getOpenProfile(kcms + n) for n in ("/SRGB.ICC", "/LVPRESS.ICC"))
q = ImageCms.applyTransform(p, ImageCms.buildProofTransform(
    srgb, srgb, press, "RGB", "RGB", renderingIntent=ImageCms.Intent.PERCEPTUAL,
    proofRenderingIntent=ImageCms.Intent.ABSOLUTE_COLORIMETRIC, flags=ImageCms.FLAGS["SOFTPROOFING"]))
(W, H), (w, h), sp = s.size, p.size, s.load()
def find(img, tol):
    ip = img.load()
    near = lambda a, b: max(abs(c - d) for c, d in zip(a, b)) <= tol
    probes = [(x, y) for y in (0, h // 2, h - 1) for x in range(0, w, w // 8)]
    for y in range(H - h + 1):
        for x in range(W - w + 1):
            if all(near(sp[x + i, y + j], ip[i, j]) for i, j in probes) and \
               all(near(sp[x + i, y + j], ip[i, j]) for j in range(h) for i in range(w)):
                return x, y
orig, proof = find(p, 0), find(q, 1)
print("original at", orig, "proof at", proof)
sys.exit(0 if orig and proof and orig != proof and q.tobytes() != p.tobytes() else 1)
PY
  ;;
applet)
  # The kit's applet from the soft proof's device list names configuration
  # 3 in the kit's store.
  cp "$here/proofapplet.lvp" .
  /usr/bin/convert rose: -depth 8 -type TrueColor photo.tif || fail "ImageMagick's convert is needed"
  "$lvplay" --screen 1024x768x24 --home "$home" proofapplet.lvp -- "$lumivex" -K "$work/photo.tif" 2> err.txt ||
    fail "script failed: $(cat err.txt)"
  for f in applet named back; do [ -s "$f.png" ] || fail "no $f.png"; done
  grep -A1 '^\[Config3\]' "$home/kcms/KCMS.INI" | grep -q '^Name=~Press Two$' || fail "configuration 3 was not named"
  ;;
coltable)
  # The saved palette: entries outside 16..239 as opened; inside, the ramp
  # between the inverted ends, rotated towards lower indexes one place
  # less than the held button turned it (the last turn undone); the
  # pixels' indexes unchanged (Pillow reads both files).
  dos="c:$(pwd | tr / '\\\\')"
  sed "s|WORK\\\\|$(printf '%s' "$dos" | sed 's/\\/\\\\/g')\\\\|" "$here/coltable.lvp" > coltable.lvp
  /usr/bin/convert -size 480x360 -seed 5 plasma:fractal -depth 8 -colors 256 -type Palette -compress none \
    BMP3:plasma.bmp || fail "ImageMagick's convert is needed"
  mkdir -p "$home/windows"
  printf '[Lumivex]\r\nIniPath=%s\r\n' "c:$(echo "$home/pal.ini" | tr / '\\')" > "$home/windows/KORVA.INI"
  printf '[UI]\r\nCurClass=0\r\nCurTool=0\r\nEnableScrGamma=0\r\nShowPanel=0\r\n' > "$home/pal.ini"
  "$lvplay" --home "$home" coltable.lvp -- "$lumivex" -K "$work/plasma.bmp" 2> err.txt ||
    fail "script failed: $(cat err.txt)"
  for f in opened selected menu inverted ramped rotated undone preview applied; do
    [ -s "$f.png" ] || fail "no $f.png"
  done
  /usr/bin/python3 - plasma.bmp again.bmp <<'PY' || fail "again.bmp's palette is not the edited one"
import sys
from PIL import Image
a, b = (Image.open(p) for p in sys.argv[1:3])
if a.mode != 'P' or b.mode != 'P' or a.tobytes() != b.tobytes():
    sys.exit('the indexes changed')
pa, pb = a.getpalette()[:768], b.getpalette()[:768]
orig = [tuple(pa[i * 3:i * 3 + 3]) for i in range(256)]
got = [tuple(pb[i * 3:i * 3 + 3]) for i in range(256)]
first, last = 16, 239
if got[:first] != orig[:first] or got[last + 1:] != orig[last + 1:]:
    sys.exit('entries outside the range changed')
F = tuple(255 - c for c in orig[first])
L = tuple(255 - c for c in orig[last])
n = last - first
ramp = [F] + [tuple((F[k] * (n - i) + L[k] * i) // n for k in range(3)) for i in range(1, n)] + [L]
turns = [r for r in range(1, 12) if got[first:last + 1] == ramp[r:] + ramp[:r]]
print('turns kept', turns)
sys.exit(0 if turns else 1)
PY
  ;;
picker | pickerpal)
  # The choosers played from the foreground swatch: the true-colour picker
  # on an RGB photograph; the palette picker on gray, 16-colour and
  # black-and-white images (ImageMagick), one click in each grid.
  dos() { echo "c:$1" | tr / '\\'; }
  /usr/bin/convert -size 300x200 -seed 29 plasma:fractal -depth 8 -type TrueColor photo.tif ||
    fail "ImageMagick's convert is needed"
  run() { # NAME IMAGE SCRIPT [SED]
    local h="$work/$1"
    mkdir -p "$h/windows"
    cp "$work/$2" "$h/"
    printf '[Lumivex]\r\nIniPath=%s\r\n' "$(dos "$h/lv.ini")" > "$h/windows/KORVA.INI"
    printf '[UI]\r\nShowPanel=0\r\nEnableScrGamma=0\r\n' > "$h/lv.ini"
    sed -e "${4:-s/^//}" "$here/$3" > "$h/$3"
    (cd "$h" && "$lvplay" --screen 1024x768x24 --home "$h" "$3" -- "$lumivex" -K "$h/$2") 2> "$h/err.txt" ||
      fail "$1: script failed: $(cat "$h/err.txt")"
  }
  ini() { tr -d '\r' < "$1/lv.ini" | grep -x "$2" > /dev/null || fail "$1: no $2 in lv.ini"; }
  if [ "$case_" = picker ]; then
    run rgb photo.tif picker.lvp
    # Blue (0, 0, 255) snapped to the cell (0, 31, 255), then the
    # variation two columns right and two rows up at step 8.
    for kv in F1=0 F2=47 F3=255 CP0=201 CP1=0 CP2=363 CP3=1; do ini rgb $kv; done
  else
    /usr/bin/convert photo.tif -colorspace gray -depth 8 gray.tif
    /usr/bin/convert photo.tif -colors 16 -type Palette -depth 4 i16.tif
    /usr/bin/convert photo.tif -colorspace gray -threshold 50% -type Bilevel -depth 1 bw.tif
    # One click in each grid: 16 x 16 grays, 4 x 4 colours, two cells
    # side by side (the right one, white).
    run gray gray.tif pickerpal.lvp 's/TITLE/Color Picker - Grayscale (8-bit)/; s/ X Y$/ 50 30/'
    run i16 i16.tif pickerpal.lvp 's/TITLE/Color Picker - Indexed 16-Color (4-bit)/; s/ X Y$/ 120 70/'
    run bw bw.tif pickerpal.lvp 's/TITLE/Color Picker - Black \& White (1-bit)/; s/ X Y$/ 150 100/'
    for kv in F1=19 F2=19 F3=19; do ini gray $kv; done
    for kv in F1=255 F2=255 F3=255; do ini bw $kv; done
    # The 16-colour image's entry 6 as Pillow reads its palette.
    set -- $(/usr/bin/python3 -c "from PIL import Image; print(*Image.open('i16.tif').getpalette()[18:21])")
    for kv in F1=$1 F2=$2 F3=$3; do ini i16 $kv; done
  fi
  ;;
coltablefile)
  # Loading and saving text palette files in both Color Tables. The
  # 16-colour image's saved palette holds the file's 10 colours and its
  # own last 6 entries, and saved.pal is that palette byte for byte; in
  # the 256-colour image the selected entries 32..63 became black or white,
  # whichever is nearer by the sum of differences, and no other entry
  # changed (Pillow reads the images).
  dos="c:$(pwd | tr / '\\\\')"
  for s in coltablefile coltablematch; do
    sed "s|WORK\\\\|$(printf '%s' "$dos" | sed 's/\\/\\\\/g')\\\\|" "$here/$s.lvp" > $s.lvp
  done
  /usr/bin/convert -size 320x240 -seed 9 plasma:fractal -depth 8 -colors 16 -type Palette -compress none \
    BMP3:sixteen.bmp || fail "ImageMagick's convert is needed"
  /usr/bin/convert -size 480x360 -seed 5 plasma:fractal -depth 8 -colors 256 -type Palette -compress none \
    BMP3:plasma.bmp
  printf 'ZWPAL\r\n100\r\n10\r\n' > ten.pal
  for i in 0 1 2 3 4 5 6 7 8 9; do printf '%d %d %d\r\n' $((i * 25)) $((250 - i * 20)) $((i * 7)) >> ten.pal; done
  printf 'ZWPAL\r\n100\r\n2\r\n0 0 0\r\n255 255 255\r\n' > bw.pal
  for s in coltablefile coltablematch; do
    rm -rf "$home"
    mkdir -p "$home/windows"
    printf '[Lumivex]\r\nIniPath=%s\r\n' "c:$(echo "$home/pal.ini" | tr / '\\')" > "$home/windows/KORVA.INI"
    printf '[UI]\r\nCurClass=0\r\nCurTool=0\r\nEnableScrGamma=0\r\nShowPanel=0\r\n' > "$home/pal.ini"
    image=sixteen.bmp
    [ $s = coltablematch ] && image=plasma.bmp
    "$lvplay" --home "$home" $s.lvp -- "$lumivex" -K "$work/$image" 2> err.txt || fail "$s failed: $(cat err.txt)"
  done
  for f in opened16 loaded16 loadmatch matched; do [ -s "$f.png" ] || fail "no $f.png"; done
  /usr/bin/python3 - sixteen.bmp again16.bmp ten.pal saved.pal plasma.bmp matched.bmp <<'PY' || fail "the palettes differ"
import sys
from PIL import Image
def entries(im, n):
    p = im.getpalette()
    return [tuple(p[i * 3:i * 3 + 3]) for i in range(n)]
a, b = Image.open(sys.argv[1]), Image.open(sys.argv[2])
if a.tobytes() != b.tobytes():
    sys.exit('the 16-colour indexes changed')
lines = open(sys.argv[3], 'rb').read().decode().split('\r\n')
ten = [tuple(int(v) for v in l.split()) for l in lines[3:13]]
want = ten + entries(a, 16)[10:]
if entries(b, 16) != want:
    sys.exit('the 16-colour palette is not the loaded one')
text = 'ZWPAL\r\n100\r\n16\r\n' + ''.join('%d %d %d\r\n' % c for c in want)
if open(sys.argv[4], 'rb').read() != text.encode():
    sys.exit('saved.pal is not the edited palette')
c, d = Image.open(sys.argv[5]), Image.open(sys.argv[6])
orig, got = entries(c, 256), entries(d, 256)
for i in range(256):
    near = (0, 0, 0) if sum(orig[i]) <= 765 - sum(orig[i]) else (255, 255, 255)
    if got[i] != (near if 32 <= i <= 63 else orig[i]):
        sys.exit('entry %d: %s, not %s' % (i, got[i], near))
if c.tobytes() != d.tobytes():
    sys.exit('the 256-colour indexes changed')
PY
  ;;
palwin | custom | palwintypes)
  # The Color Palette played on an RGB photograph (palwintypes: on a gray,
  # a CMYK and an indexed 256-colour image); custom: the saved ZWCLR file
  # holds the reversed set byte for byte.
  dos="c:$(pwd | tr / '\\\\')"
  palhome() {
    rm -rf "$home" && mkdir -p "$home/windows"
    printf '[Lumivex]\r\nIniPath=%s\r\n' "c:$(echo "$home/pal.ini" | tr / '\\')" > "$home/windows/KORVA.INI"
    printf '[UI]\r\nCurClass=0\r\nCurTool=0\r\nEnableScrGamma=0\r\nShowPanel=0\r\n' > "$home/pal.ini"
  }
  /usr/bin/convert -size 300x200 -seed 29 plasma:fractal -depth 8 -type TrueColor -compress LZW photo.tif ||
    fail "ImageMagick's convert is needed"
  if [ "$case_" = palwintypes ]; then
    /usr/bin/convert photo.tif -colorspace Gray -depth 8 gray.tif
    /usr/bin/convert photo.tif -colorspace CMYK -depth 8 cmyk.tif
    /usr/bin/convert photo.tif -colors 256 -type Palette -compress none BMP3:indexed.bmp
    for image in gray.tif cmyk.tif indexed.bmp; do
      palhome
      sed "s|IMAGE|$image|" "$here/palwintypes.lvp" > palwintypes.lvp
      "$lvplay" --screen 1024x768x24 --home "$home" palwintypes.lvp -- "$lumivex" -K "$work/$image" 2> err.txt ||
        fail "script failed on $image: $(cat err.txt)"
      for f in layout0 hls cmyk layout1; do
        [ -s "$f.png" ] || fail "no $f.png for $image"
        mv "$f.png" "${image%.*}-$f.png"
      done
    done
  else
    palhome
    sed "s|WORK\\\\|$(printf '%s' "$dos" | sed 's/\\/\\\\/g')\\\\|" "$here/$case_.lvp" > "$case_.lvp"
    "$lvplay" --screen 1024x768x24 --home "$home" "$case_.lvp" -- "$lumivex" -K "$work/photo.tif" 2> err.txt ||
      fail "script failed: $(cat err.txt)"
  fi
  if [ "$case_" = custom ]; then
    want=$(printf 'ZWCLR\r\n100\r\n8\r\n128 0 255\r\n0 0 255\r\n0 255 255\r\n0 255 0\r\n255 255 0\r\n255 128 0\r\n255 0 0\r\n255 0 0\r\n\r\n' | od -An -c)
    [ "$(od -An -c set.clr)" = "$want" ] || fail "set.clr is not the reversed set"
  fi
  ;;
palpaint)
  # The paintbrush paints the foreground (blue) along the stroke on the
  # palette image and leaves the photograph as it was (Pillow reads the
  # shots).
  /usr/bin/convert -size 300x200 -seed 29 plasma:fractal -depth 8 -type TrueColor photo.tif ||
    fail "ImageMagick's convert is needed"
  mkdir -p "$home/windows"
  printf '[Lumivex]\r\nIniPath=%s\r\n' "c:$(echo "$home/pal.ini" | tr / '\\')" > "$home/windows/KORVA.INI"
  printf '[UI]\r\nCurClass=0\r\nCurTool=0\r\nEnableScrGamma=0\r\nShowPanel=0\r\n' > "$home/pal.ini"
  cp "$here/palpaint.lvp" .
  "$lvplay" --screen 1024x768x24 --home "$home" palpaint.lvp -- "$lumivex" -K "$work/photo.tif" 2> err.txt ||
    fail "script failed: $(cat err.txt)"
  for f in before painted; do [ -s "$f.png" ] || fail "no $f.png"; done
  /usr/bin/python3 - before.png painted.png <<'PY' || fail "the stroke is not on the palette image alone"
import sys
from PIL import Image, ImageChops
a, b = (Image.open(p).convert("RGB") for p in sys.argv[1:3])
line = [(x, 150) for x in range(40, 191, 10)]
painted = all(b.getpixel(p) == (0, 0, 255) for p in line)
was = sum(a.getpixel(p) == (0, 0, 255) for p in line)
photo = ImageChops.difference(a.crop((350, 300, 680, 520)), b.crop((350, 300, 680, 520))).getbbox()
print("stroke painted", painted, "blue before", was, "photo changed", photo)
sys.exit(0 if painted and was < len(line) // 2 and photo is None else 1)
PY
  ;;
pickcolor)
  # Pick a Color over the photograph: the first well shows the pixel under
  # the click as Pillow reads it from the file (the preview found in the
  # shot by its pixels, screen gamma off).
  /usr/bin/convert -size 300x200 -seed 29 plasma:fractal -depth 8 -type TrueColor photo.tif ||
    fail "ImageMagick's convert is needed"
  mkdir -p "$home/windows"
  printf '[Lumivex]\r\nIniPath=%s\r\n' "c:$(echo "$home/pal.ini" | tr / '\\')" > "$home/windows/KORVA.INI"
  printf '[UI]\r\nCurClass=0\r\nCurTool=0\r\nEnableScrGamma=0\r\nShowPanel=0\r\n' > "$home/pal.ini"
  cp "$here/pickcolor.lvp" .
  "$lvplay" --screen 1024x768x24 --home "$home" pickcolor.lvp -- "$lumivex" -K "$work/photo.tif" 2> err.txt ||
    fail "script failed: $(cat err.txt)"
  for f in opened picked back; do [ -s "$f.png" ] || fail "no $f.png"; done
  /usr/bin/python3 - opened.png picked.png photo.tif <<'PY' || fail "the well does not hold the clicked pixel"
import sys
from PIL import Image
opened, picked, photo = (Image.open(p).convert("RGB") for p in sys.argv[1:4])
sp, pp = opened.load(), photo.load()
# The preview shows the photograph's top-left corner at 1:1.
at = next(((x, y) for y in range(150, 450) for x in range(250, 600)
           if all(sp[x + i, y + j] == pp[i, j] for i in range(0, 200, 23) for j in range(0, 150, 19))), None)
if not at:
    sys.exit("the preview does not show the photograph")
want = pp[446 - at[0], 339 - at[1]]
# The first well, under the preview's left edge.
count, got = max(picked.crop((at[0] + 8, at[1] + 206, at[0] + 28, at[1] + 216)).getcolors(1 << 16))
print("preview at", at, "pixel", want, "well", got)
sys.exit(0 if got == want and count == 200 else 1)
PY
  ;;
palpick)
  # The three text palette files hold what each method picks from the
  # photograph's pixels as Pillow reads them: the means of a 4 x 4 grid of
  # cells, the first pixels farther than 40 in some channel from all taken
  # before, every 1875th pixel; each written as "ZWPAL", "100", the count
  # and one "%d %d %d" line a colour.
  dos="c:$(pwd | tr / '\\\\')"
  sed "s|WORK\\\\|$(printf '%s' "$dos" | sed 's/\\/\\\\/g')\\\\|g" "$here/palpick.lvp" > palpick.lvp
  /usr/bin/convert -size 300x200 -seed 29 plasma:fractal -depth 8 -type TrueColor -compress none photo.tif ||
    fail "ImageMagick's convert is needed"
  mkdir -p "$home/windows"
  printf '[Lumivex]\r\nIniPath=%s\r\n' "c:$(echo "$home/pal.ini" | tr / '\\')" > "$home/windows/KORVA.INI"
  printf '[UI]\r\nCurClass=0\r\nCurTool=0\r\nEnableScrGamma=0\r\nShowPanel=0\r\n' > "$home/pal.ini"
  "$lvplay" --home "$home" palpick.lvp -- "$lumivex" -K "$work/photo.tif" 2> err.txt ||
    fail "script failed: $(cat err.txt)"
  for f in palette average-dialog average continuous fixed-dialog fixed screen; do
    [ -s "$f.png" ] || fail "no $f.png"
  done
  /usr/bin/python3 - photo.tif <<'PY' || fail "a picked palette differs"
import sys
from PIL import Image, ImageStat
im = Image.open(sys.argv[1]).convert('RGB')
w, h = im.size
px = list(im.getdata())
def text(colours):
    return ('ZWPAL\r\n100\r\n%d\r\n' % len(colours) + ''.join('%d %d %d\r\n' % c for c in colours)).encode()
average = []
for r in range(4):
    for c in range(4):
        st = ImageStat.Stat(im.crop((c * w // 4, r * h // 4, (c + 1) * w // 4, (r + 1) * h // 4)))
        average.append(tuple(int(s) // n for s, n in zip(st.sum, st.count)))
continuous = []
for p in px:
    if len(continuous) == 8:
        break
    if not any(all(abs(a - b) <= 40 for a, b in zip(p, q)) for q in continuous):
        continuous.append(p)
fixed = [px[k * (w * h // 32)] for k in range(32)]
bad = [n for n, want in (('average', average), ('continuous', continuous), ('fixed', fixed))
       if open(n + '.pal', 'rb').read() != text(want)]
sys.exit('differ: %s' % bad if bad else 0)
PY
  ;;
*)
  fail "no such case"
  ;;
esac
echo "$case_: passed"
