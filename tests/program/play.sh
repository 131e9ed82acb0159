#!/usr/bin/env bash
# The editor's scripted demonstrations, one per case: each plays a script
# through lvplay as a user would and checks what it left behind.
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

ini_value() { # section key: the value in the program's private INI file
  tr -d '\r' < "$home/bin/LUMIVEX.INI" | awk -F= -v s="[$1]" -v k="$2" '$0==s{in_=1;next} /^\[/{in_=0} in_&&$1==k{print $2}'
}

# Keeps the Tool Ribbon hidden, for cases that look at fixed places of the
# screen: appends the setting to the private INI file.
noribbon() { mkdir -p "$home/bin"; printf '[UI]\r\nShowPanel=0\r\n' >> "$home/bin/LUMIVEX.INI"; }

case "$case_" in
start)
  cp "$here/start.lvp" .
  "$lvplay" --home "$home" start.lvp -- "$lumivex" -K || fail "script failed"
  for f in start file edit select view help; do [ -s "$f.png" ] || fail "no $f.png"; done
  ;;
greyed)
  cp "$here/greyed.lvp" .
  set +e
  "$lvplay" --home "$home" greyed.lvp -- "$lumivex" -K 2> err.txt
  rc=$?
  set -e
  [ "$rc" = 1 ] || fail "exit $rc, not 1"
  grep -qx 'line 2: menu item "Image" is greyed' err.txt || fail "reason: $(cat err.txt)"
  [ -s fail.png ] || fail "no fail.png"
  ;;
filedialogs)
  cp "$here/filedialogs.lvp" .
  /usr/bin/convert -size 640x400 gradient:navy-gold -depth 8 -type TrueColor -compress None photo.tif
  noribbon
  "$lvplay" --home "$home" filedialogs.lvp -- "$lumivex" -K || fail "script failed"
  for f in open new letter; do [ -s "$f.png" ] || fail "no $f.png"; done
  ;;
splash)
  cp "$here/splash.lvp" .
  noribbon
  "$lvplay" --home "$home" splash.lvp -- "$lumivex" || fail "script failed"
  /usr/bin/python3 - <<'PY' || fail "the splash pictures are not as expected"
from PIL import Image, ImageChops
shot = {n: Image.open(n + ".png").convert("RGB") for n in ("splash", "early", "ready", "closed")}
box = (252, 268, 772, 516)
assert shot["splash"].getpixel((253, 269)) == (0, 0, 0), "black around the plate"
assert ImageChops.difference(shot["splash"].crop(box), shot["early"].crop(box)).getbbox() is None, "an early key closed it"
assert ImageChops.difference(shot["early"].crop(box), shot["ready"].crop(box)).getbbox() is not None, "plate 251 drawn"
assert shot["closed"].getpixel((253, 269)) != (0, 0, 0), "closed by the key"
PY
  ;;
splashlogo)
  # The picture is drawn as the file holds it (screen gamma off); only
  # bitmap 252's plate, at its lower right, covers part of it.
  cp "$here/splashlogo.lvp" .
  mkdir -p "$home/bin"
  /usr/bin/convert -size 500x220 gradient:navy-gold -depth 8 -type TrueColor -compress None "$home/bin/LVLOGO.TIF" ||
    fail "ImageMagick's convert is needed"
  printf '[UI]\r\nEnableScrGamma=0\r\nShowPanel=0\r\n' > "$home/bin/LUMIVEX.INI"
  "$lvplay" --home "$home" splashlogo.lvp -- "$lumivex" || fail "script failed"
  LOGO="$home/bin/LVLOGO.TIF" /usr/bin/python3 - <<'PY' || fail "the splash does not show LVLOGO.TIF"
import os
from PIL import Image, ImageChops
shot = Image.open("logo.png").convert("RGB")
logo = Image.open(os.environ["LOGO"]).convert("RGB")
x0 = next(x for x in range(shot.width) if shot.getpixel((x, shot.height // 2)) == (0, 0, 0))
y0 = next(y for y in range(40, shot.height) if shot.getpixel((x0 + 4, y)) == (0, 0, 0))
def covered(ox, oy):
    d = ImageChops.difference(shot.crop((ox, oy, ox + 500, oy + 220)), logo).convert("L")
    return d.point(lambda v: 255 if v else 0).getbbox()
found = [(ox, oy) for ox in range(x0 + 8, x0 + 24) for oy in range(y0 + 8, y0 + 24)
         if (lambda b: b is not None and b[0] >= 250 and b[1] >= 100)(covered(ox, oy))]
assert found, "no place where the file's pixels show outside the plate"
PY
  ;;
recent)
  cp "$here/recent.lvp" .
  mkdir -p "$home/bin"
  printf '[ROF]\r\nFMS=15\r\n' > "$home/bin/LUMIVEX.INI"
  names=""
  for i in $(seq 1 10); do
    /usr/bin/convert -size 8x8 xc:gray -depth 8 -compress None "a$i.tif"
    names="$names $work/a$i.tif"
  done
  # shellcheck disable=SC2086
  "$lvplay" --home "$home" recent.lvp -- "$lumivex" -K $names "$work/A5.TIF" || fail "script failed"
  [ "$(ini_value ROF Num)" = 10 ] || fail "Num=$(ini_value ROF Num)"
  dos() { echo "c:$1" | tr '/A-Z' '\\a-z'; }
  [ "$(ini_value ROF Fa)" = "$(dos "$work/a1.tif")" ] || fail "Fa=$(ini_value ROF Fa)"
  [ "$(ini_value ROF F1)" = "$(dos "$work/a10.tif")" ] || fail "F1=$(ini_value ROF F1)"
  ;;
statusbar)
  cp "$here/statusbar.lvp" .
  "$lvplay" --home "$home" statusbar.lvp -- "$lumivex" -K || fail "script failed"
  [ "$(ini_value UI Unit)" = 1 ] || fail "Unit=$(ini_value UI Unit)"
  [ "$(ini_value UI ShowStatus)" = 1 ] || fail "ShowStatus=$(ini_value UI ShowStatus)"
  [ "$(ini_value UI Version)" = 200 ] || fail "Version=$(ini_value UI Version)"
  left=$(find "$home" -iname "~KLX*.TMP")
  [ -z "$left" ] || fail "swap files left: $left"
  ;;
secondstart)
  # A second start while the editor runs joins its desktop as a task: a
  # print request for a missing file answers 423 there; a batch list hands
  # on its files (a.tif and b.tif, not the commented one nor the one after
  # the empty entry), each of which the first instance is asked to open.
  mkfifo script
  touch a.tif b.tif c.tif
  printf '[ImageFiles]\nFile1=;x\nFile2=!a.tif\nFile3=b.tif\nFile4=\nFile5=c.tif\n' > list.lst
  "$lvplay" --home "$home" script -- "$lumivex" -K 2> err.txt &
  player=$!
  exec 3> script
  played=0
  say() { # lines for the player; returns once it has played them
    played=$((played + 1))
    printf '%s\nshot played%d.png\n' "$1" "$played" >&3
    for _ in $(seq 1 1200); do [ -s "played$played.png" ] && return; kill -0 "$player" 2>/dev/null || break; sleep 0.1; done
    fail "the player stopped before: $1 ($(cat err.txt))"
  }
  say 'expect window "Lumivex"'
  timeout 60 env LUMIVEX_HOME="$home" "$lumivex" /p nofile.tif
  say $'wait\nexpect msgbox "File [nofile.tif] not found. [F010]"\nshot second423.png\nkey Enter'
  timeout 60 env LUMIVEX_HOME="$home" "$lumivex" @list.lst
  say $'wait\nexpect msgbox "a.tif"\nkey Enter'
  say $'expect msgbox "b.tif"\nshot secondb.png\nkey Enter'
  say $'wait\nexpect window "Lumivex"\nshot secondend.png\nmenu File > Exit'
  exec 3>&-
  wait "$player" || fail "script failed: $(cat err.txt)"
  ;;
secondsplash)
  # A second start while the splash is up hands nothing on but closes the
  # splash at once, countdown or not.
  mkfifo script
  noribbon
  "$lvplay" --home "$home" script -- "$lumivex" 2> err.txt &
  player=$!
  exec 3> script
  played=0
  say() { # lines for the player; returns once it has played them
    played=$((played + 1))
    printf '%s\nshot played%d.png\n' "$1" "$played" >&3
    for _ in $(seq 1 1200); do [ -s "played$played.png" ] && return; kill -0 "$player" 2>/dev/null || break; sleep 0.1; done
    fail "the player stopped before: $1 ($(cat err.txt))"
  }
  say 'wait'
  timeout 60 env LUMIVEX_HOME="$home" "$lumivex" || fail "the second start failed"
  say 'wait'
  say $'expect window "Lumivex"\nmenu File > Exit'
  exec 3>&-
  wait "$player" || fail "script failed: $(cat err.txt)"
  /usr/bin/python3 - <<'PY2' || fail "the second start did not close the splash"
from PIL import Image
shot = [Image.open("played%d.png" % n).convert("RGB") for n in (1, 2)]
assert shot[0].getpixel((253, 269)) == (0, 0, 0), "no splash at first"
assert shot[1].getpixel((253, 269)) != (0, 0, 0), "the splash is still there"
PY2
  ;;
cmdline)
  # Words of both passes: the private INI file, the batch list (a comment,
  # then c.bmp and d.bmp; e.bmp lies behind the empty File4), a file
  # opened minimised and a plain one.
  cp "$here/cmdline.lvp" .
  for f in x:red c:lime d:blue e:magenta y:yellow; do
    /usr/bin/convert -size 120x90 "xc:${f#*:}" BMP3:"${f%%:*}.bmp" || fail "ImageMagick's convert is needed"
  done
  printf '[ImageFiles]\r\nFile1=;e.bmp\r\nFile2=c.bmp\r\nFile3=d.bmp\r\nFile4=\r\nFile5=e.bmp\r\n' > b.lst
  "$lvplay" --home "$home" cmdline.lvp -- "$lumivex" -K "#p.ini" @b.lst "!x.bmp" y.bmp 2> err.txt ||
    fail "script failed: $(cat err.txt)"
  p_value() { tr -d '\r' < p.ini | awk -F= -v s="[$1]" -v k="$2" '$0==s{in_=1;next} /^\[/{in_=0} in_&&$1==k{print $2}'; }
  [ -f p.ini ] || fail "no p.ini"
  [ "$(p_value UI Version)" = 200 ] || fail "p.ini has no settings"
  got=$(for k in F1 F2 F3 F4 F5; do p_value ROF $k; done | sed 's/.*\\//' | tr '\n' ' ')
  [ "$got" = "y.bmp x.bmp d.bmp c.bmp " ] || fail "opened, newest first: $got"
  /usr/bin/python3 - <<'PY2' || fail "x.bmp is not shown minimised"
from PIL import Image
im = Image.open("cmdline.png").convert("RGB")
red = [(x, y) for y in range(im.height - 24) for x in range(im.width) if im.getpixel((x, y)) == (255, 0, 0)]
assert red, "x.bmp is not shown"
xs, ys = [p[0] for p in red], [p[1] for p in red]
assert max(xs) - min(xs) < 119 and max(ys) - min(ys) < 89, "x.bmp is shown whole, not as an icon"
assert min(ys) > im.height // 2, "the icon is not at the foot of the desktop"
PY2
  ;;
import)
  # [IMPORT] IM=6: IM1 to IM4 are read, IM3's program is missing; KORVA.INI
  # names two programs to run once.
  cp "$here/import.lvp" "$here/elsewhere.lvp" .
  mkdir -p "$home/bin" "$home/windows"
  touch "$home/bin/ZSCAN.EXE" "$home/bin/ASCAN.EXE" "$home/bin/BSCAN.EXE" "$home/bin/FSCAN.EXE"
  printf '[IMPORT]\r\nIM=6\r\nIM1=Zeta Scan;ZSCAN.EXE;ZetaWnd;1\r\nIM2=Beta Scan;BSCAN.EXE;BetaWnd;2\r\nIM3=Delta Scan;DSCAN.EXE;DeltaWnd;3\r\nIM4=Alpha Import;ASCAN.EXE;AlphaWnd;4\r\nIM5=Fifth Scan;FSCAN.EXE;FifthWnd;5\r\nIM6=Alpha Sixth;ASCAN.EXE;SixthWnd;6\r\n' \
    > "$home/bin/LUMIVEX.INI"
  startup() { printf '[Lumivex]\r\n[LXIMportExport]\r\nAPP1=/usr/bin/touch %s\r\nAPP2=/usr/bin/touch %s\r\n' "$1" "$2" > "$home/windows/KORVA.INI"; }
  korva_value() { tr -d '\r' < "$home/windows/KORVA.INI" | awk -F= -v k="$1" '$1==k{print $2}'; }
  ran() { for _ in $(seq 1 50); do [ -e "$1" ] && return 0; sleep 0.1; done; return 1; }
  startup "$work/app1" "$work/app2"
  "$lvplay" --home "$home" import.lvp -- "$lumivex" -K 2> err.txt || fail "script failed: $(cat err.txt)"
  ran app1 && ran app2 || fail "the start-up programs did not run"
  [ -z "$(korva_value APP1)$(korva_value APP2)" ] || fail "APP1=$(korva_value APP1) APP2=$(korva_value APP2)"
  # Started again, nothing runs; with the private INI file elsewhere the
  # default file comes back as it was.
  rm -f app1 app2
  "$lvplay" --home "$home" elsewhere.lvp -- "$lumivex" -K 2> err.txt || fail "script failed: $(cat err.txt)"
  [ ! -e app1 ] && [ ! -e app2 ] || fail "a start-up program ran twice"
  printf '[UI]\r\nVersion=200\r\n' > elsewhere.ini
  before=$(sha1sum < "$home/bin/LUMIVEX.INI")
  startup "$work/app3" "$work/app4"
  "$lvplay" --home "$home" elsewhere.lvp -- "$lumivex" -K "#elsewhere.ini" 2> err.txt || fail "script failed: $(cat err.txt)"
  ran app3 && ran app4 || fail "the start-up programs did not run with the private INI file elsewhere"
  [ "$(sha1sum < "$home/bin/LUMIVEX.INI")" = "$before" ] || fail "LUMIVEX.INI changed"
  [ -z "$(find "$home" -name 'IniLX$$$.$$$')" ] || fail "the parking file was left"
  [ -z "$(korva_value APP1)$(korva_value APP2)" ] || fail "the keys are not empty"
  ;;
recentopen)
  # Shift on an entry offers to open every listed file; Ctrl+Shift opens
  # copies of them all.
  cp "$here/recentopen.lvp" .
  mkdir -p "$home/bin"
  /usr/bin/convert -size 64x48 xc:teal BMP3:a.bmp
  /usr/bin/convert -size 64x48 xc:orange BMP3:b.bmp
  printf '[ROF]\r\nNum=2\r\nF1=%s\r\nF2=%s\r\n' "$(echo "c:$work/a.bmp" | tr / '\\')" "$(echo "c:$work/b.bmp" | tr / '\\')" \
    > "$home/bin/LUMIVEX.INI"
  noribbon
  "$lvplay" --home "$home" recentopen.lvp -- "$lumivex" -K 2> err.txt || fail "script failed: $(cat err.txt)"
  /usr/bin/python3 - <<'PY2' || fail "the views are not as expected"
from PIL import Image
def views(name):  # pixels of a.bmp's colour and of b.bmp's, in whole views
    im = Image.open(name).convert("RGB")
    a, b = im.getpixel((512, 245)), im.getpixel((512, 400))
    px = list(im.getdata())
    return px.count(a) / (64 * 48), px.count(b) / (64 * 48)
assert views("all.png") == (1, 1), "Yes opened b.bmp twice"
assert all(1 < n <= 2 for n in views("copies.png")), "not one copy of each"  # a copy may hide part of a view
PY2
  ;;
screen4 | screen8)
  cp "$here/screen.lvp" .
  screen=$([ "$case_" = screen4 ] && echo 640x480x4 || echo 800x600x8)
  "$lvplay" --screen "$screen" --home "$home" screen.lvp -- "$lumivex" -K || fail "script failed"
  size=$(/usr/bin/python3 -c "from PIL import Image; print('%dx%d' % Image.open('screen.png').size)")
  [ "$size" = "${screen%x*}" ] || fail "screenshot is $size"
  ;;
openfile)
  cp "$here/openfile.lvp" .
  /usr/bin/convert rose: -resize 420x280 photo.tif || fail "ImageMagick's convert is needed"
  "$lvplay" --home "$home" openfile.lvp -- "$lumivex" -K "$work/photo.tif" 2> err.txt || fail "script failed: $(cat err.txt)"
  [ -s openfile.png ] || fail "no openfile.png"
  ;;
saveas)
  cp "$here/saveas.lvp" .
  /usr/bin/convert rose: -resize 420x280 -compress LZW photo.tif || fail "ImageMagick's convert is needed"
  "$lvplay" --home "$home" saveas.lvp -- "$lumivex" -K "$work/photo.tif" 2> err.txt || fail "script failed: $(cat err.txt)"
  [ -s saveas.png ] || fail "no saveas.png"
  ;;
savefile)
  cp "$here/savefile.lvp" .
  /usr/bin/convert rose: -resize 420x280 photo.jpg || fail "ImageMagick's convert is needed"
  /usr/bin/convert rose: -resize 200x130 -flop BMP3:other.bmp
  before=$(sha1sum < photo.jpg)
  "$lvplay" --home "$home" savefile.lvp -- "$lumivex" -K "$work/photo.jpg" 2> err.txt || fail "script failed: $(cat err.txt)"
  for f in lossy drop; do [ -s "$f.png" ] || fail "no $f.png"; done
  [ "$(sha1sum < photo.jpg)" != "$before" ] || fail "photo.jpg was not written"
  [ "$(/usr/bin/identify -format '%m %wx%h' photo.jpg)" = "JPEG 420x276" ] || fail "photo.jpg is no 420 x 276 JPEG"
  ;;
savereadonly)
  # Root writes into any directory: the case then plays as nobody, in a
  # folder of /tmp that nobody can reach whatever the build tree's
  # permissions, from copies of the programs; the shots come back here.
  play=$work as=() bin=$(dirname "$lumivex")
  if [ "$(id -u)" = 0 ]; then
    play=$(mktemp -d /tmp/lvsave.XXXXXX)
    trap 'rm -rf "$play"' EXIT
    mkdir "$play/programs"
    (cd "$bin" && cp -r lvplay lumivex LUMIVEX.EXE *.DLL *.so PLUG_IN2 "$play/programs/")
    as=(setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$play")
    bin="$play/programs" lvplay="$play/programs/lvplay"
  fi
  cp "$here/savereadonly.lvp" "$play/"
  mkdir "$play/locked"
  /usr/bin/convert rose: -resize 300x200 "BMP3:$play/locked/photo.bmp" || fail "ImageMagick's convert is needed"
  before=$(sha1sum < "$play/locked/photo.bmp")
  [ "$(id -u)" = 0 ] && chmod 755 "$play" && chown -R 65534:65534 "$play"
  chmod 555 "$play/locked"
  set +e
  (cd "$play" && "${as[@]}" "$lvplay" --home "$play/home" savereadonly.lvp -- "$bin/lumivex" -K "$play/locked/photo.bmp") 2> err.txt
  rc=$?
  set -e
  chmod 755 "$play/locked"
  [ "$play" = "$work" ] || cp "$play"/*.png . 2>/dev/null || true
  [ "$rc" = 0 ] || fail "script failed: $(cat err.txt)"
  [ -s readonly.png ] || fail "no readonly.png"
  [ "$(sha1sum < "$play/locked/photo.bmp")" = "$before" ] || fail "photo.bmp changed"
  [ "$(ls -A "$play/locked")" = photo.bmp ] || fail "left in the directory: $(ls -A "$play/locked")"
  ;;
fullscreen)
  cp "$here/fullscreen.lvp" .
  noribbon
  "$lvplay" --home "$home" fullscreen.lvp -- "$lumivex" -K || fail "script failed"
  same() { [ "$(/usr/bin/compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
  same before.png back.png || fail "the frame did not come back as it was"
  same before.png viewonly.png || fail "View Only without an image changed the screen"
  same before.png edit.png && fail "Edit full screen changed nothing"
  top=$(/usr/bin/python3 -c "from PIL import Image; im=Image.open('edit.png').convert('RGB'); print(im.getpixel((500, 5)))")
  [ "$top" != "(0, 0, 128)" ] || fail "the caption is still on the screen"
  ;;
addon)
  # The test library is no part of the program's directory: it is put in
  # a plug-in directory that KORVA.INI names before the first start.
  cp "$here/addon.lvp" .
  mkdir -p plug "$home/windows"
  cp "$(dirname "$lumivex")/../tests/addon/TESTFX.EFF" plug/
  printf '[PLUG IN]\r\nPLUGINDIR0=C:%s\r\n' "$(echo "$work/plug" | tr / '\\')" > "$home/windows/KORVA.INI"
  # Without screen gamma the screen shows the pixels as they are.
  mkdir -p "$home/bin"
  printf '[UI]\r\nEnableScrGamma=0\r\nShowPanel=0\r\n' > "$home/bin/LUMIVEX.INI"
  /usr/bin/convert rose: -resize 280x180 photo.tif || fail "ImageMagick's convert is needed"
  "$lvplay" --home "$home" addon.lvp -- "$lumivex" -K "$work/photo.tif" 2> err.txt || fail "script failed: $(cat err.txt)"
  same() { [ "$(/usr/bin/compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
  same before.png inverted.png && fail "Effect 03 changed nothing"
  same before.png undone.png || fail "Undo did not bring the image back"
  same undone.png after04.png || fail "Effect 04 changed the screen"
  same inverted.png redone.png || fail "Effect 04 took the Undo of Effect 03 away"
  # Where the image changed, each pixel is the inverse of what it was.
  /usr/bin/python3 - before.png inverted.png <<'PY' || fail "the image is not inverted"
import sys
from PIL import Image, ImageChops
a, b = (Image.open(p).convert("RGB") for p in sys.argv[1:3])
box = ImageChops.difference(a, b).getbbox()
x0, y0, x1, y1 = box
bad = 0
for y in range(y0 + 2, y1 - 2, 7):
    for x in range(x0 + 2, x1 - 2, 7):
        p, q = a.getpixel((x, y)), b.getpixel((x, y))
        bad += any(abs(p[i] + q[i] - 255) > 1 for i in range(3))
print("changed area", box, "mismatches", bad)
sys.exit(1 if bad or (x1 - x0) < 200 else 0)
PY
  ;;
statpopup)
  cp "$here/statpopup.lvp" .
  /usr/bin/convert rose: -resize 200x130 photo.tif || fail "ImageMagick's convert is needed"
  "$lvplay" --home "$home" statpopup.lvp -- "$lumivex" -K "$work/photo.tif" 2> err.txt || fail "script failed: $(cat err.txt)"
  # Each popup is light yellow where it shows; none is left afterwards.
  yellow() { /usr/bin/python3 -c "
from PIL import Image
im = Image.open('$1').convert('RGB')
print(sum(1 for p in im.getdata() if p == (255, 255, 224)))"; }
  [ "$(yellow memory.png)" -gt 20000 ] || fail "no light yellow memory popup"
  [ "$(yellow image.png)" -gt 20000 ] || fail "no light yellow image popup"
  [ "$(yellow closed.png)" = 0 ] || fail "a popup is left"
  ;;
imageinfo)
  cp "$here/imageinfo.lvp" .
  /usr/bin/convert -size 40x30 gradient:red-blue -depth 8 -type TrueColor -compress None photo.tif ||
    fail "ImageMagick's convert is needed"
  "$lvplay" --home "$home" imageinfo.lvp -- "$lumivex" -K "$work/photo.tif" 2> err.txt || fail "script failed: $(cat err.txt)"
  for f in imageinfo wininfo configsys; do [ -s "$f.png" ] || fail "no $f.png"; done
  # The thumbnail, right of the image fields, shows the red-to-blue image.
  /usr/bin/python3 - <<'PY' || fail "no thumbnail of the image in Image Information"
from PIL import Image
im = Image.open("imageinfo.png").convert("RGB")
top = im.crop((im.width // 2, 0, im.width, im.height // 2)).getdata()
assert any(r > 200 and g < 60 and b < 90 for r, g, b in top), "no red"
assert any(b > 200 and g < 60 and r < 90 for r, g, b in top), "no blue"
PY
  ;;
prefs)
  # The background of [UI] MDIBackgnd is kept only when the dialog ends
  # with OK; a second home leaves it with Cancel.
  cp "$here/prefs.lvp" "$here/prefscancel.lvp" .
  /usr/bin/convert -size 120x80 gradient:red-blue -depth 8 -type TrueColor -compress None photo.tif ||
    fail "ImageMagick's convert is needed"
  noribbon
  "$lvplay" --home "$home" prefs.lvp -- "$lumivex" -K "$work/photo.tif" 2> err.txt || fail "script failed: $(cat err.txt)"
  [ "$(ini_value UI MDIBackgnd)" = 6 ] || fail "MDIBackgnd=$(ini_value UI MDIBackgnd)"
  /usr/bin/python3 - <<'PY' || fail "no diagonal pattern around the image"
from PIL import Image
im = Image.open("pattern.png").convert("RGB")
around = set(im.crop((40, 100, 140, 200)).getdata())
assert len(around) >= 2 and (255, 255, 255) not in around, around
assert im.getpixel((im.width // 2, im.height // 2 - 30))[0] > 150, "the image is not in the middle"
PY
  home="$work/home2"
  "$lvplay" --home "$home" prefscancel.lvp -- "$lumivex" -K 2> err.txt || fail "script failed: $(cat err.txt)"
  [ -s "$home/bin/LUMIVEX.INI" ] || fail "no LUMIVEX.INI after the Cancel run"
  [ -z "$(ini_value UI MDIBackgnd)" ] || fail "Cancel wrote MDIBackgnd=$(ini_value UI MDIBackgnd)"
  ;;
assoc)
  # Associations land in the registration database and in the desktop's
  # MIME defaults inside the case's home; Remove All takes both away.
  cp "$here/assoc.lvp" "$here/unassoc.lvp" .
  export XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config"
  "$lvplay" --home "$home" assoc.lvp -- "$lumivex" -K 2> err.txt || fail "script failed: $(cat err.txt)"
  [ -s assoc.png ] || fail "no assoc.png"
  for ext in BMP EPS GIF JPG MAC PCD PCT PCX PSD RLE TGA TIF; do
    grep -qx ".$ext	LumivexImage" "$home/regdb.txt" || fail ".$ext is not LumivexImage"
  done
  grep -qx 'image/tiff=lumivex.desktop' "$XDG_CONFIG_HOME/mimeapps.list" || fail "no image/tiff in mimeapps.list"
  [ -s "$XDG_DATA_HOME/applications/lumivex.desktop" ] || fail "no lumivex.desktop"
  "$lvplay" --home "$home" unassoc.lvp -- "$lumivex" -K 2> err.txt || fail "script failed: $(cat err.txt)"
  [ -s unassoc.png ] || fail "no unassoc.png"
  ! grep -q '^\.[A-Z]*	LumivexImage$' "$home/regdb.txt" || fail "an extension still names LumivexImage"
  ! grep -q 'lumivex.desktop' "$XDG_CONFIG_HOME/mimeapps.list" || fail "mimeapps.list still names lumivex.desktop"
  ;;
*)
  fail "no such case"
  ;;
esac
echo "$case_: passed"
