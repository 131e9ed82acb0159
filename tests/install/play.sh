#!/usr/bin/env bash
# The installer's demonstration: a fake floppy T/a as drive A: with the
# installer, its compiled script, a plain file, two packages, an
# expand-format file and a scrambled picture; D: is T/d with a boot
# directory. The installer runs from the floppy (as its temporary copy),
# is played through its one screen and run twice; then the copied files,
# AUTOEXEC.BAT, Program Manager's DDE log and desktop entry and the
# registered module are checked.
#   play.sh CASE LVPLAY BINDIR OUTDIR
set -euo pipefail
case_=$1 lvplay=$2 bin=$3 out=$4
here=$(cd "$(dirname "$0")" && pwd)
work="$out/$case_"
rm -rf "$work"
mkdir -p "$work"
cd "$work"

fail() { echo "$case_: $*" >&2; exit 1; }
need() { command -v "$1" > /dev/null || fail "$1 is needed (scripts/deps.sh installs it)"; }

case "$case_" in
demo)
  need mscompress
  T=$work/T
  mkdir -p "$T/a" "$T/d/BOOT" "$T/home" "$T/data"
  cp "$bin/kvins" "$bin/KVINS.EXE" "$T/a/"
  [ -e "$bin/KINSAUX.DLL" ] && cp "$bin/KINSAUX.DLL" "$T/a/"
  "$bin/inscomp" "$here/demo.src" "$T/a/install.inf" || fail "inscomp failed"
  printf 'Read me first.\r\nThe demonstration installs four files.\r\n' > orig-readme.txt
  head -c 52500 /dev/urandom > random.bin
  base64 -w 76 random.bin > orig-app.exe
  truncate -s 70000 orig-app.exe
  seq 1 9000 | sed 's/^/help line /' > orig-help.hlp
  head -c 30000 "$bin/inscomp" > orig-tools.dll
  cp orig-readme.txt "$T/a/readme.txt"
  "$bin/inspack" orig-app.exe "$T/a/app.ex~" --stored app.exe || fail "inspack failed"
  "$bin/inspack" orig-help.hlp "$T/a/help.hl~" || fail "inspack failed"
  cp orig-tools.dll tools.dll
  mscompress tools.dll > /dev/null 2>&1 || fail "mscompress failed"
  # The last character of the name as COMPRESS -r stores it.
  printf 'l' | dd of=tools.dll_ bs=1 seek=9 conv=notrunc status=none
  msexpand < tools.dll_ | cmp - orig-tools.dll || fail "msexpand does not give tools.dll back"
  mv tools.dll_ "$T/a/tools.dl_"
  /usr/bin/convert -size 120x40 gradient:navy-gold -type TrueColor BMP3:logo.bmp || fail "ImageMagick's convert is needed"
  "$bin/inscomp" --picture logo.bmp "$T/a/logo.bm~"
  printf '@ECHO OFF\r\nPATH=C:\\DOS;C:\\WINDOWS\r\nSET TEMP=C:\\TEMP\r\n\x1a' > "$T/d/BOOT/AUTOEXEC.BAT"
  cp "$T/d/BOOT/AUTOEXEC.BAT" autoexec-before.bat
  export LUMIVEX_DRIVE_A="$T/a" LUMIVEX_DRIVE_D="$T/d" XDG_DATA_HOME="$T/data"
  cp "$here/demo.lvp" .
  for run in 1 2; do
    "$lvplay" --in-place --home "$T/home" demo.lvp -- "$T/a/kvins" 2> "err$run.txt" || fail "run $run: $(cat "err$run.txt")"
    cp asked.png "asked$run.png"
    cp done.png "done$run.png"
    [ "$run" = 1 ] && cp "$T/d/BOOT/AUTOEXEC.ORG" autoexec-org1.bat
  done
  for f in readme.txt:readme.txt app.exe:app.exe help.hlp:help.hlp tools.dll:tools.dll; do
    got=$(find "$T/d/DEMO" -maxdepth 1 -iname "${f%%:*}" | head -1)
    [ -n "$got" ] || fail "no ${f%%:*} in D:\\DEMO"
    cmp "$got" "orig-${f#*:}" || fail "${f%%:*} differs from its original"
  done
  cmp autoexec-org1.bat autoexec-before.bat || fail "AUTOEXEC.ORG is not the old text"
  boot=$(find "$T/d/BOOT" -maxdepth 1 -iname autoexec.bat | head -1)
  path=$(tr -d '\032' < "$boot" | grep -a '^PATH' || true)
  [ "$path" = $'PATH=C:\\DOS;C:\\WINDOWS;D:\\DEMO\\\r' ] || fail "the PATH line is: $path"
  [ "$(tail -c 1 "$boot" | od -An -tu1 | tr -d ' ')" = 26 ] || fail "AUTOEXEC.BAT does not end with 26"
  [ "$(tr -d '\032' < "$boot" | grep -ac $'\r$')" = "$(tr -d '\032' < "$boot" | wc -l)" ] || fail "a line of AUTOEXEC.BAT does not end with CR LF"
  log=$(find "$T/home/windows" -maxdepth 1 -iname progman.log | head -1)
  [ -n "$log" ] || fail "no PROGMAN.LOG"
  for cmd in '[CreateGroup("Demo Tools")]' '[ShowGroup("Demo Tools",1)]' '[AddItem("D:\DEMO\APP.EXE","Demo App")]'; do
    grep -qF "$cmd" "$log" || fail "PROGMAN.LOG lacks $cmd"
  done
  entries=$(grep -l '^Name=Demo App$' "$T/data/applications/"*.desktop 2>/dev/null | wc -l)
  [ "$entries" = 1 ] || fail "$entries desktop entries named Demo App"
  ini=$(find "$T/home/windows" -maxdepth 1 -iname demo.ini | head -1)
  [ "$(tr -d '\r' < "$ini" | grep -c '^IM[0-9]')" = 1 ] || fail "DEMO.INI: $(cat "$ini")"
  [ -z "$(find /tmp -maxdepth 2 -name '~kvins.tmp' -newer demo.lvp 2>/dev/null)" ] || fail "a temporary copy was left"
  ;;
*)
  fail "no such case"
  ;;
esac
echo "$case_: passed"
