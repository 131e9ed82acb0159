#!/usr/bin/env bash
# Scanning played end to end through lvplay with SANE's test backend
# behind TWAIN.DLL: the Scanner Setup dialog lists its devices, and the
# settings land in the private INI file.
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

# play SCRIPT INI: the script in a home of its own whose private INI file
# starts as INI; TWAIN.INI adds one scripted source.
play() {
  local script=$1 ini=$2 home="$work"
  mkdir -p "$home/windows"
  printf '[Lumivex]\r\nIniPath=%s\r\n' "$(dos "$home/scan.ini")" > "$home/windows/KORVA.INI"
  printf '[UI]\r\nShowPanel=0\r\n%b' "$ini" > "$home/scan.ini"
  printf '[Table:Alpha]\r\nManufacturer=Alpha Works\r\n' > "$home/windows/TWAIN.INI"
  cp "$here/$script" "$home/$script"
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
*)
  fail "unknown case"
  ;;
esac
echo "$case_: passed"
