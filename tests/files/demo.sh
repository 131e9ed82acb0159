#!/usr/bin/env bash
# Opening and saving as a user meets them: a 6,000 x 4,000 JPEG previewed
# and cropped in the Open dialog, the crop saved as TIFF through Save As
# and compared with ImageMagick's crop of the same file, the whole picture
# opened reduced, and File > Save of the JPEG stopped at the lossy-format
# warning with the file left as it was.
#   demo.sh LVPLAY LUMIVEX OUTDIR
set -euo pipefail
lvplay=$1 lumivex=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
cd "$work"
fail() { echo "files.demo: $*" >&2; exit 1; }

/usr/bin/convert -size 6000x4000 -seed 3 plasma:fractal -quality 75 photo.jpg || fail "ImageMagick's convert is needed"
cp photo.jpg photo.orig
dos="c:$(pwd | tr / '\\')"

cat > demo.lvp <<SCRIPT
# The Open dialog: the file chosen, its preview, the centred half framed
# for a crop and the frame's lower right corner dragged out.
menu File > Open...
expect window "Open Image File"
set @1152 photo.jpg
press @103
shot open-preview.png
select @81 Crop
expect text @73 3000
expect text @74 2000
drag 784 370 800 385
expect text @71 1480
expect text @72 1000
expect text @73 3680
expect text @74 2600
shot open-crop.png
press Open
wait
expect window "Untitled - 1 [ photo.jpg ] (1:4)"
shot cropped.png
# Save As: only the formats that write RGB, TIFF preselected for the new
# image, the thumbnail; the saved file gives the window its name.
menu File > Save As...
expect window "Save Image File"
set @1152 $dos\\crop.tif
shot saveas.png
press Save
wait
expect window "crop.tif (1:4)"
# The whole picture opens reduced to fit.
menu File > Open...
set @1152 photo.jpg
press Open
wait
expect window "photo.jpg (1:6)"
shot full.png
# File > Save of a JPEG warns once of the lossy format; Cancel saves nothing.
menu File > Save
expect text @51 "No warning next time"
shot lossy.png
press Cancel
wait
shot end.png
menu File > Exit
SCRIPT

# The Tool Ribbon stays hidden: the script clicks at fixed places.
mkdir -p "$work/home/bin"
printf '[UI]\r\nShowPanel=0\r\n' > "$work/home/bin/LUMIVEX.INI"
"$lvplay" --screen 1024x768x24 --home "$work/home" demo.lvp -- "$lumivex" -K 2> err.txt || fail "script failed: $(cat err.txt)"
for f in open-preview open-crop cropped saveas full lossy; do [ -s "$f.png" ] || fail "no $f.png"; done

cmp -s photo.jpg photo.orig || fail "a cancelled save changed photo.jpg"
# The TIFF file holds the picture and, after it, its 256-pixel thumbnail.
sizes=$(/usr/bin/identify -format '%wx%h ' crop.tif)
[ "$sizes" = "3680x2600 256x180 " ] || fail "crop.tif holds $sizes"
# The crop's pixels are ImageMagick's of the same rectangle; the two JPEG
# decoders may differ by rounding only.
/usr/bin/convert photo.jpg -crop 3680x2600+1480+1000 +repage expected.tif
psnr=$(/usr/bin/compare -metric PSNR 'crop.tif[0]' expected.tif null: 2>&1 || true)
/usr/bin/python3 -c "import sys; v=sys.argv[1]; sys.exit(0 if v=='inf' or float(v) >= 40 else 1)" "${psnr%% *}" ||
  fail "crop.tif differs from convert -crop (PSNR $psnr)"
echo "files.demo: passed (crop PSNR $psnr)"
