#!/bin/bash
# Seed corpora of the fuzz targets: small files of every kind each reader
# takes, written by independent tools (ImageMagick, netpbm, libtiff, Pillow),
# the readers' test fixtures and the bitmaps of the source tree; one folder
# a reader under OUT.
#   seeds.sh OUT SOURCE_DIR
set -u
out=$1 src=$2
magick=/usr/bin/convert py=/usr/bin/python3
rm -rf "$out"
mkdir -p "$out"/{bmp,eps,gif,jpeg,mac,pcd,pct,pcx,psd,rle,tga,tif} "$out/src"
s=$out/src
$magick -size 23x9 -seed 3 plasma: -depth 8 "$s/rgb.ppm"
$magick "$s/rgb.ppm" -colorspace gray "$s/gray.pgm"
$magick "$s/rgb.ppm" -threshold 50% "$s/bw.pbm"
$magick "$s/rgb.ppm" -colors 12 "$s/few.ppm"
pnmquant 200 "$s/rgb.ppm" > "$s/many.ppm" 2>/dev/null

n=0
# seed FORMAT COMMAND...: one seed; $o in the command is the seed's path.
seed() {
  local dir=$1
  shift
  n=$((n + 1))
  local o=$out/$dir/seed$n
  o=$o bash -c "$*" >/dev/null 2>&1 || { echo "seeds: skipped ($*)"; rm -f "$o"; }
}

for r in bmp eps gif jpeg mac pcd pct pcx psd rle tga tif; do
  [ -d "$src/plugins/$r/tests/fixtures" ] && cp "$src/plugins/$r/tests/fixtures/"* "$out/$r/"
done
for f in "$src"/app/res/bitmaps/*.bmp "$src"/support/kvui/bitmaps/*.bmp "$src"/support/kvui/tests/*.bmp; do
  cp "$f" "$out/bmp/"
done
for t in "$s/rgb.ppm" "$s/few.ppm" "$s/gray.pgm" "$s/bw.pbm"; do
  seed bmp "$magick $t bmp3:\$o"
  seed bmp "$magick $t bmp2:\$o"
  seed gif "$magick $t gif:\$o"
  seed pcx "$magick $t pcx:\$o"
  seed psd "$magick $t psd:\$o"
  seed tif "$magick $t tif:\$o"
  seed tga "$magick $t tga:\$o"
  seed tga "$magick $t -compress RLE tga:\$o"
  seed pct "$magick $t pict:\$o"
  seed eps "$magick $t eps2:\$o"
  seed eps "$magick $t eps3:\$o"
done
seed bmp "$magick $s/few.ppm -type palette -depth 4 bmp3:\$o"
seed bmp "$magick $s/rgb.ppm -define bmp:format=bmp4 bmp:\$o"
seed rle "$magick $s/few.ppm -type palette -compress RLE bmp3:\$o"
seed rle "$magick $s/many.ppm -type palette -compress RLE bmp3:\$o"
seed rle "$py -c \"from PIL import Image; Image.open('$s/few.ppm').quantize(16).save('\$o', 'BMP')\""
seed gif "$magick $s/rgb.ppm -interlace GIF gif:\$o"
seed gif "$magick $s/few.ppm gif87:\$o"
seed gif "$py -c \"from PIL import Image; Image.open('$s/bw.pbm').convert('1').save('\$o', 'GIF')\""
seed pcx "ppmtopcx -24bit $s/rgb.ppm > \$o"
seed pcx "ppmtopcx -8bit $s/rgb.ppm > \$o"
seed pcx "pnmquant 16 $s/rgb.ppm | ppmtopcx -packed > \$o"
seed pcx "ppmtopcx $s/bw.pbm > \$o"
seed mac "pbmtomacp $s/bw.pbm > \$o"
seed mac "$magick -size 60x40 pattern:checkerboard -monochrome pbm:- | pbmtomacp > \$o"
seed jpeg "$magick $s/rgb.ppm jpg:\$o"
seed jpeg "$magick $s/gray.pgm jpg:\$o"
seed jpeg "$magick $s/rgb.ppm -interlace JPEG jpg:\$o"
seed jpeg "$magick $s/rgb.ppm -colorspace CMYK jpg:\$o"
seed jpeg "cjpeg -restart 1 -sample 1x1 $s/rgb.ppm > \$o"
seed jpeg "$py -c \"from PIL import Image; Image.open('$s/rgb.ppm').save('\$o', 'JPEG', subsampling=1)\""
seed pct "ppmtopict $s/few.ppm > \$o"
seed psd "$magick $s/rgb.ppm -alpha set -channel A -evaluate set 60% psd:\$o"
seed psd "$magick $s/rgb.ppm -colorspace CMYK psd:\$o"
seed psd "$magick $s/rgb.ppm -compress none psd:\$o"
seed tga "$py -c \"from PIL import Image; Image.open('$s/rgb.ppm').save('\$o', 'TGA', compression='tga_rle')\""
seed tga "$py -c \"from PIL import Image; Image.open('$s/few.ppm').quantize(12).save('\$o', 'TGA')\""
seed tga "$magick $s/rgb.ppm -depth 5 -define tga:bits-per-pixel=16 tga:\$o"
for c in none lzw RLE zip jpeg; do
  seed tif "$magick $s/rgb.ppm -compress $c tif:\$o"
done
seed tif "$magick $s/rgb.ppm -interlace plane -compress lzw tif:\$o"
seed tif "$magick $s/rgb.ppm -colorspace CMYK tif:\$o"
seed tif "$magick $s/rgb.ppm -alpha set tif:\$o"
seed tif "$magick $s/gray.pgm -depth 4 tif:\$o"
seed tif "$magick $s/bw.pbm -compress group4 tif:\$o"
seed tif "$magick $s/bw.pbm -compress Fax tif:\$o"
seed tif "$magick $s/few.ppm -type palette tif:\$o"
seed tif "$magick $s/rgb.ppm -define tiff:tile-geometry=16x16 tif:\$o"
seed tif "$magick $s/rgb.ppm -endian MSB tif:\$o"
seed tif "$magick $s/gray.pgm -depth 4 $s/g4.tif && tiffcp -f lsb2msb $s/g4.tif \$o"
seed tif "$magick $s/rgb.ppm -define tiff:predictor=2 -compress lzw tif:\$o"
seed eps "$magick $s/rgb.ppm -compress none eps2:\$o"
seed eps "$magick $s/rgb.ppm epi:\$o"
seed eps "$magick $s/rgb.ppm -colorspace CMYK eps2:\$o"
seed pcd "$magick -size 768x512 -seed 5 plasma: -depth 8 pcd:\$o"
echo "seeds: $(find "$out" -path "$out/src" -prune -o -type f -print | wc -l) files in $out"
