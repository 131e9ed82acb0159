#!/usr/bin/env bash
# The companion lvpartner played end to end: File > Import makes a window
# from the buffers it fills (its meter in the status bar while it holds,
# menu commands refused meanwhile), File > Export writes the image, which
# ImageMagick finds equal to the file imported; an import processed by
# Params equal to ImageMagick's -rotate 90 -flop; a 4000 x 2000 scan shown
# in the preview window; an export whose partner first sends requests
# that must be refused, with the log of their answers and the image left
# as it was.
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
home="$work/home"

# setup ORDERS: the private INI file with the companion's entries and
# LVPARTNR.INI holding ORDERS (lines of the INI file).
setup() {
  mkdir -p "$home/windows"
  printf '[Lumivex]\r\nIniPath=%s\r\n' "$(dos "$home/partner.ini")" > "$home/windows/KORVA.INI"
  printf '[UI]\r\nCurClass=0\r\nCurTool=0\r\nEnableScrGamma=0\r\nShowPanel=0\r\n[IMPORT]\r\nIM=1\r\nIM1=Partner;LVPARTNR.EXE;LvPartner;P\r\n[EXPORT]\r\nEX=1\r\nEX1=Partner;LVPARTNR.EXE;LvPartner;Q\r\n' \
    > "$home/partner.ini"
  printf '%s\r\n' "$@" > "$home/windows/LVPARTNR.INI"
}

# play SCRIPT [lvplay options] [-- program arguments]
play() {
  local script=$1
  shift
  local opts=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do opts+=("$1"); shift; done
  [ "${1:-}" = -- ] && shift
  cp "$here/$script.lvp" "$work/$script.lvp"
  "$lvplay" "${opts[@]}" --home "$home" "$work/$script.lvp" -- "$lumivex" -K "$@" 2> "$work/err.txt" ||
    fail "script failed: $(cat "$work/err.txt")"
}

# same A B: ImageMagick counts no differing pixel.
same() {
  local n
  n=$(/usr/bin/compare -metric AE "$1" "$2" null: 2>&1) || true
  [ "$n" = 0 ] || fail "$1 and $2 differ in $n pixels"
}

case $case_ in
import)
  /usr/bin/convert -seed 4 -size 320x200 plasma:fractal -depth 8 "$work/scan.ppm" || fail "ImageMagick's convert is needed"
  setup "[Import]" "Mode=buffers" "Source=$(dos "$work/scan.ppm")" "Hold=2000" "[Export]" "Out=$(dos "$work/out.ppm")"
  play import
  same "$work/scan.ppm" "$work/out.ppm"
  grep -q "^4347 " "$home/windows/LVPARTNR.LOG" || fail "no meter was asked for"
  ;;
preview)
  /usr/bin/convert -size 2000x4000 gradient:navy-gold -rotate 90 -fill white -draw "circle 2000,1000 2000,200" \
    -depth 8 "$work/big.ppm" || fail "ImageMagick's convert is needed"
  setup "[Import]" "Mode=preview" "Hold=2000" "[Preview]" "Source=$(dos "$work/big.ppm")"
  play preview --screen 1280x1024x24
  grep -q "rows shown" "$home/windows/LVPARTNR.LOG" || fail "the rows were not shown"
  ;;
hostile)
  /usr/bin/convert -seed 8 -size 200x150 plasma:fractal -depth 8 "$work/photo.tif" || fail "ImageMagick's convert is needed"
  setup "[Export]" "Out=$(dos "$work/out.ppm")" "Hostile=1"
  play hostile -- "$work/photo.tif"
  log="$home/windows/LVPARTNR.LOG"
  for request in "4365 1 0" "4364 19459 0" "4366 77 0" "4368 " "4353 " "4367 " "4370 " "4356 "; do
    line=$(grep -m1 "^$request" "$log") || fail "no request $request in the log"
    case $line in *"-> 0 "*) ;; *) fail "not refused: $line" ;; esac
  done
  grep -q "own title LvPartner" "$log" || fail "another program's window was retitled"
  grep -q "frame still there" "$log" || fail "the frame was closed"
  same "$work/photo.tif" "$work/out.ppm"
  ;;
params)
  /usr/bin/convert -seed 6 -size 240x160 plasma:fractal -depth 8 "$work/scan.ppm" || fail "ImageMagick's convert is needed"
  /usr/bin/convert "$work/scan.ppm" -rotate 90 -flop "$work/want.ppm"
  setup "[Import]" "Mode=process" "Source=$(dos "$work/scan.ppm")" "Params=90 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0" \
    "[Export]" "Out=$(dos "$work/out.ppm")"
  play params
  same "$work/want.ppm" "$work/out.ppm"
  ;;
*)
  fail "no such case"
  ;;
esac
