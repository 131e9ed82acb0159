#!/usr/bin/env bash
# The clipboards' demonstrations, one per case, played through lvplay.
#   own24, own8: a 32-bit Targa with a radial alpha (Pillow) loaded into
#   the program's own clipboard, shown by Clipboard Content, pasted as a
#   new document, kept at exit (Yes); the next run pastes it, saves it with
#   its mask and answers No at exit: the saved pixels and mask are the
#   Targa's and [ZWIMAGE] C1 is blank, its file gone.
#   win24: the desktop's clipboard between the test container lvcont and
#   the editor: a BMP put on it pastes as a new document equal to it, and
#   the editor's Copy, kept at exit, gives the container the same DIB.
#   ole24, ole8: OLE in lvcont: Insert New of the editor's class, an image
#   chosen in the editor's Open dialog, the File menu naming the container,
#   Update drawing the picture in lvcont, Edit starting the editor again
#   from the Native data; on 24 bits the DIB the container kept equals the
#   image.
#   ownsave24: the Targa loaded into the own clipboard and saved from it
#   by Edit > Clipboard > Save... as a TIFF with its mask: the same pixels
#   and mask.
#   ownsaveopts24: the same saved as a Targa whose "Options..." chose RLE:
#   the file is run-length encoded with the same pixels and mask.
#   olelink24: Paste Link in lvcont of a Copy from a file: the editor
#   started for the link selects the copied rectangle, whose pixels the
#   container gets back equal to that crop of the file.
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

# play HOME SCREEN SCRIPT [PROGRAM ARGS...]: SCRIPT.lvp in HOME, whose
# private INI file the home's KORVA.INI names; HOME\ in the script names
# that folder. The program is the editor unless given.
play() {
  local home=$1 screen=$2 script=$3
  shift 3
  [ $# -gt 0 ] || set -- "$lumivex" -K
  sed -e "s|HOME\\\\|$(dos "$home/" | sed 's/\\/\\\\/g')|" "$here/$script.lvp" > "$home/$script.lvp"
  (cd "$home" && "$lvplay" --screen "$screen" --home "$home" "$script.lvp" -- "$@") 2> "$home/err-$script.txt" ||
    fail "$script: script failed: $(cat "$home/err-$script.txt")"
}

own() {
  local screen=$1 home="$work/home"
  mkdir -p "$home/windows"
  printf '[Lumivex]\r\nIniPath=%s\r\n' "$(dos "$home/clip.ini")" > "$home/windows/KORVA.INI"
  # A clipboard directory to start from: the one chosen later replaces it.
  printf '[UI]\r\nCurClass=0\r\nEnableScrGamma=0\r\nShowPanel=0\r\nCT=1\r\nClipboardDir=%s\r\n' "$(dos "$home/windows")" > "$home/clip.ini"
  /usr/bin/python3 - "$home/radial.tga" <<'PY' || fail "Pillow is needed"
import sys
from PIL import Image
w, h = 160, 120
im = Image.new("RGBA", (w, h))
for y in range(h):
    for x in range(w):
        d = ((x - w / 2) ** 2 + (y - h / 2) ** 2) ** 0.5
        a = max(0, min(255, int(255 * (1 - d / 70))))
        im.putpixel((x, y), (x * 255 // w, y * 255 // h, 128, a))
im.save(sys.argv[1])
PY
  if [ "${2:-}" = options ]; then
    play "$home" "$screen" ownsaveopts
    same "$home/packed.tga"
    # Byte 2 of a Targa header is the image type: 10 is run-length true colour.
    [ "$(od -An -tu1 -j2 -N1 "$home/packed.tga" | tr -d ' ')" = 10 ] || fail "packed.tga is not run-length encoded"
    /usr/bin/identify -format '%C\n' "$home/packed.tga" | grep -qi rle || fail "ImageMagick does not read packed.tga as RLE"
    return
  fi
  if [ "${2:-}" = save ]; then
    play "$home" "$screen" ownsave
    same "$home/saved.tif"
    # The directory chosen in the dialog is the one kept at exit.
    tr -d '\r' < "$home/clip.ini" | grep -qix "ClipboardDir=$(dos "$home" | sed 's/\\/\\\\/g')" ||
      fail "ClipboardDir is not the saving directory"
    return
  fi
  play "$home" "$screen" own1
  kept=$(tr -d '\r' < "$home/clip.ini" | sed -n 's/^C1=//p')
  [ -n "$kept" ] || fail "C1 is blank after Exit with Yes"
  keptlinux=$(echo "$kept" | sed -e 's|^[Cc]:||' -e 's|\\|/|g')
  [ -s "$keptlinux" ] || [ -s "$(ls -d "$home"/windows/* | grep -i "$(basename "$keptlinux")" | head -1)" ] ||
    fail "C1 names no file: $kept"
  echo "kept: $kept"
  play "$home" "$screen" own2
  kept2=$(tr -d '\r' < "$home/clip.ini" | sed -n 's/^C1=//p')
  [ -z "$kept2" ] || fail "C1 is not blank after the next run: $kept2"
  ls "$home/windows" | grep -qi '^~BUD' && fail "the clipboard file is still there"
  same "$home/out.tif"
}

# same FILE: FILE holds the Targa's selected part with its alpha as mask.
same() {
  [ -s "$1" ] || fail "$(basename "$1") was not saved"
  /usr/bin/python3 - "$work/home/radial.tga" "$1" <<'PY' || fail "the saved image is not the Targa"
import sys
from PIL import Image, ImageChops
a = Image.open(sys.argv[1]).convert("RGBA")
# The content is the selected part: the rectangle round the alpha.
a = a.crop(a.getchannel("A").getbbox())
b = Image.open(sys.argv[2])
assert b.mode == "RGBA", b.mode
assert a.size == b.size, (a.size, b.size)
assert ImageChops.difference(a.getchannel("A"), b.getchannel("A")).getbbox() is None, "the mask differs"
full = a.getchannel("A").point(lambda v: 255 if v == 255 else 0)
d = ImageChops.difference(a.convert("RGB"), b.convert("RGB")).convert("L").point(lambda v: 255 if v else 0)
assert ImageChops.darker(d, full).getbbox() is None, "pixels differ where the mask is full"
print(sys.argv[2].split("/")[-1] + ": the Targa's mask, its pixels where fully selected")
PY
}

win() {
  local screen=$1 home="$work/home"
  mkdir -p "$home/windows"
  printf '[Lumivex]\r\nIniPath=%s\r\n' "$(dos "$home/clip.ini")" > "$home/windows/KORVA.INI"
  printf '[UI]\r\nCurClass=0\r\nEnableScrGamma=0\r\nShowPanel=0\r\nCT=0\r\n' > "$home/clip.ini"
  /usr/bin/convert -seed 5 -size 120x90 plasma: -depth 8 -type truecolor -compress none "bmp3:$home/in.bmp" ||
    fail "ImageMagick's convert is needed"
  play "$home" "$screen" win "$(dirname "$lumivex")/lvcont"
  for f in pasted.tif got.bmp; do
    [ -s "$home/$f" ] || fail "$f was not written"
    n=$(/usr/bin/compare -metric AE "$home/in.bmp" "$home/$f" null: 2>&1) || true
    [ "$n" = 0 ] || fail "$f differs from in.bmp in $n pixels"
    echo "$f equals in.bmp"
  done
}

ole() {
  local screen=$1 home="$work/home"
  mkdir -p "$home/windows"
  /usr/bin/convert -size 120x80 plasma:fractal -depth 8 "$home/photo.tif" || fail "ImageMagick's convert is needed"
  play "$home" "$screen" olereg
  play "$home" "$screen" oleinsert "$(dirname "$lumivex")/lvcont"
  tr -d '\r' < "$home/lvcont.log" | grep -q "^saved native 28834 " || fail "no Native at the update"
  tr -d '\r' < "$home/lvcont.log" | grep -q "^edit 0$" || fail "Edit did not start the editor"
  if [ "$screen" = 1024x768x24 ]; then
    n=$(/usr/bin/compare -metric AE "$home/photo.tif" "$home/kept.bmp" null: 2>&1) || true
    [ "$n" = 0 ] || fail "the kept DIB differs from the image in $n pixels"
    echo "kept.bmp equals photo.tif"
  fi
  for f in insert olefile updated edited; do [ -s "$home/$f.png" ] || fail "no $f.png"; done
}

olelink() {
  local screen=$1 home="$work/home"
  mkdir -p "$home/windows"
  printf '[Lumivex]\r\nIniPath=%s\r\n' "$(dos "$home/clip.ini")" > "$home/windows/KORVA.INI"
  printf '[UI]\r\nCurClass=0\r\nEnableScrGamma=0\r\nShowPanel=0\r\nCT=0\r\nCurTool=0\r\n' > "$home/clip.ini"
  /usr/bin/convert -size 120x80 plasma:fractal -depth 8 "$home/photo.tif" || fail "ImageMagick's convert is needed"
  play "$home" "$screen" olereg
  play "$home" "$screen" olelink "$(dirname "$lumivex")/lvcont"
  tr -d '\r' < "$home/lvcont.log" | grep -q "^linked " || fail "Paste Link made no object"
  [ -s "$home/linked.png" ] || fail "no linked.png"
  [ -s "$home/got.bmp" ] || fail "got.bmp was not written"
  /usr/bin/convert "$home/photo.tif" -crop 40x30+10+20 +repage "$home/want.png"
  n=$(/usr/bin/compare -metric AE "$home/want.png" "$home/got.bmp" null: 2>&1) || true
  [ "$n" = 0 ] || fail "the linked selection differs from the copied rectangle in $n pixels"
  echo "got.bmp equals the copied rectangle of photo.tif"
}

case "$case_" in
own24) own 1024x768x24 ;;
win24) win 1024x768x24 ;;
own8) own 1024x768x8 ;;
ole24) ole 1024x768x24 ;;
ole8) ole 1024x768x8 ;;
olelink24) olelink 1024x768x24 ;;
ownsave24) own 1024x768x24 save ;;
ownsaveopts24) own 1024x768x24 options ;;
*) fail "no such case" ;;
esac
echo "$case_: passed"
