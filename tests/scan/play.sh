#!/usr/bin/env bash
# Scanning played end to end through lvplay with SANE's test backend
# behind TWAIN.DLL: the Scanner Setup dialog lists its devices and the
# settings land in the private INI file; Acquire scans test:0 in each
# mode into a window whose saved image equals scanimage's at the same
# options, pixel for pixel, at 100 dpi; with post-processing on, the
# Negative that command 4181 applies equals netpbm's pnminvert.
#   play.sh CASE LVPLAY LUMIVEX OUTDIR SANECONFIG
set -euo pipefail
case_=$1 lvplay=$2 lumivex=$3 out=$4 sane=$5
here=$(cd "$(dirname "$0")" && pwd)
work="$out/$case_"
rm -rf "$work"
mkdir -p "$work"
cd "$work"
export SANE_CONFIG_DIR=$sane

fail() { echo "$case_: $*" >&2; exit 1; }
dos() { echo "c:$1" | tr / '\\'; }

# play SCRIPT INI [TWAININI [SED]]: the script (edited by SED) in a home
# of its own whose private INI file starts as INI; TWAIN.INI as given, by
# default one scripted source.
play() {
  local script=$1 ini=$2 twain=${3:-'[Table:Alpha]\r\nManufacturer=Alpha Works\r\n'} edit=${4:-s/^//} home="$work"
  mkdir -p "$home/windows"
  printf '[Lumivex]\r\nIniPath=%s\r\n' "$(dos "$home/scan.ini")" > "$home/windows/KORVA.INI"
  printf '[UI]\r\nShowPanel=0\r\n%b' "$ini" > "$home/scan.ini"
  printf '%b' "$twain" > "$home/windows/TWAIN.INI"
  sed -e "s|HOME\\\\|$(dos "$home/" | sed 's/\\/\\\\/g')|" -e "$edit" "$here/$script" > "$home/$script"
  (cd "$home" && "$lvplay" --screen 1024x768x24 --home "$home" "$script" -- "$lumivex" -K) \
    2> "$home/err.txt" || fail "$script failed: $(cat "$home/err.txt")"
}

# key SECTION KEY WANT: a key of the private INI file.
key() {
  local got
  got=$(awk -v s="[$1]" -v k="$2" 'BEGIN{FS="="} {sub(/\r$/, "")} $0==s{on=1; next} /^\[/{on=0} on && $1==k{print $2}' \
    "$work/scan.ini")
  [ "$got" = "$3" ] || fail "[$1] $2 is '$got', not '$3'"
}

case "$case_" in
setup)
  play setup.lvp '[LVS]\r\nCtlFile=test:0\r\nType=1\r\n'
  key LVS CtlFile test:1
  key LVS Type 1
  key SCAN ActiveDS test:1
  [ -s setup.png ] || fail "no shot of the dialog"
  ;;
color|gray|lineart|threepass|post)
  declare -A mode=([color]=Color [gray]=Gray [lineart]=Lineart [threepass]=Color [post]=Color)
  declare -A opts=([color]="--mode Color" [gray]="--mode Gray" [lineart]="--mode Gray --depth 1"
                   [threepass]="--mode Color --three-pass=yes" [post]="--mode Color")
  extra="" post=""
  [ "$case_" = threepass ] && extra='three-pass=yes\r\n'
  # Post-processing on: Negative (position 8), none, then
  # position 12, which is no command.
  [ "$case_" = post ] && post='Post=1\r\nPost0=8\r\nPost1=0\r\nPost2=12\r\n'
  play acquire.lvp "[LVS]\r\nCtlFile=test:0\r\nType=1\r\n$post[SCAN]\r\nActiveDS=test:0\r\n" \
    "[test:0]\r\ntest-picture=Color pattern\r\n$extra" "s/MODE/${mode[$case_]}/"
  # shellcheck disable=SC2086
  scanimage -d test:0 --format=pnm --test-picture 'Color pattern' --resolution 100 -l 0 -t 0 -x 60 -y 45 \
    ${opts[$case_]} > ref.pnm || fail "scanimage failed"
  if [ "$case_" = post ]; then
    pnminvert ref.pnm > negative.pnm || fail "netpbm's pnminvert is needed"
    mv negative.pnm ref.pnm
  fi
  /usr/bin/python3 - out.tif ref.pnm <<'PY' || fail "the scanned image differs from scanimage's"
import sys
from PIL import Image, ImageChops
got, want = Image.open(sys.argv[1]), Image.open(sys.argv[2])
assert got.size == want.size == (236, 177), (got.size, want.size)
assert round(got.info["dpi"][0]) == 100, got.info.get("dpi")
assert ImageChops.difference(got.convert("RGB"), want.convert("RGB")).getbbox() is None
print(sys.argv[1], got.mode, "equals", sys.argv[2], want.mode)
PY
  ;;
*)
  fail "unknown case"
  ;;
esac
echo "$case_: passed"
