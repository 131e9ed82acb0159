/* The mask engines at full size, in one run beside the independent tools:
 * a 4,000 x 4,000 gray plasma (ImageMagick) in a 32 MB pool.
 * - WandGrowRegion from the centre at gray tolerance 20: seconds, spans
 *   pushed and peak resident memory, against ImageMagick flooding the
 *   same seed with a fuzz of 20 levels on the PGM (its file I/O
 *   included). Targets: at most ImageMagick's time; peak resident memory
 *   at most the pool plus 48 MB.
 * - SoftEdgeMask of width 20 on a disc mask of that size against
 *   `vips gaussblur` with sigma 13 on the same disc. Target: at most 3 x.
 * - MaskAntiAliasEdges on the wand's mask: megapixels per second. */
#include "benchrun.h"
#include "bufstore.h"
#include "doc.h"
#include "selmask.h"
#include "selbench.h"
#include "storebench.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 4000;
constexpr int kPoolK = 32768;

/* A disc of 255 with a radius of 1,500 in the middle of a 0 mask. */
short Disc(const std::string &pgm) {
  short id = BufCreate(8, kSide, kSide, 1, 4, 0);
  ROWCURSOR c;
  BufOpenRows(id, 0, BUF_WRITEONLY, -1, &c);
  std::ofstream f(pgm, std::ios::binary);
  f << "P5\n" << kSide << " " << kSide << "\n255\n";
  for (int y = 0; y < kSide; y++) {
    LPBYTE row = BufNextRow(&c);
    for (int x = 0; x < kSide; x++) {
      const long dx = x - kSide / 2, dy = y - kSide / 2;
      row[x] = dx * dx + dy * dy <= 1500L * 1500 ? 255 : 0;
    }
    f.write(reinterpret_cast<const char *>(row), kSide);
  }
  BufCloseRows(&c);
  return id;
}

/* Pixels of 255 in a mask. */
long Selected(short mask) {
  ROWCURSOR c;
  long n = 0;
  BufOpenRows(mask, 0, BUF_READ, -1, &c);
  for (int y = 0; y < c.height; y++) {
    LPBYTE row = BufNextRow(&c);
    for (int x = 0; x < c.width; x++)
      n += row[x] == 255;
  }
  BufCloseRows(&c);
  return n;
}

/* Pixels ImageMagick's flood painted white: changed, or white already and
 * within the tolerance of the seed. */
long Flooded(const std::string &before, const std::string &after, int seed, int tolerance) {
  std::ifstream a(before, std::ios::binary), b(after, std::ios::binary);
  std::string line;
  for (int i = 0; i < 3; i++)
    std::getline(a, line), std::getline(b, line);
  std::vector<char> ra(kSide), rb(kSide);
  long n = 0;
  for (int y = 0; y < kSide; y++) {
    a.read(ra.data(), kSide);
    b.read(rb.data(), kSide);
    for (int x = 0; x < kSide; x++) {
      const int va = (BYTE)ra[x], vb = (BYTE)rb[x];
      n += va != vb || (vb == 255 && std::abs(va - seed) <= tolerance);
    }
  }
  return n;
}

} // namespace

int main(int argc, char **argv) {
  const std::string dir = argc > 1 ? argv[1] : "/tmp";
  const std::string plasma = dir + "/plasma.pgm", flooded = dir + "/flooded.pgm", disc = dir + "/disc.pgm",
                    blurred = dir + "/blurred.v";
  if (bench::Run({"/usr/bin/convert", "-seed", "3", "-size", "4000x4000", "plasma:", "-colorspace", "gray",
                  "-depth", "8", plasma}) < 0) {
    fprintf(stderr, "ImageMagick could not make the plasma\n");
    return 1;
  }
  Ini("ImgMemSize", std::to_string(kPoolK).c_str());
  Ini("EnableVM", "1");
  if (VmInit() != 1 || DocInitTable() != 1) {
    fprintf(stderr, "the image store did not start\n");
    return 1;
  }
  short doc = LoadGrayPgm(plasma, kSide);
  if (doc <= 0) {
    fprintf(stderr, "the plasma did not load\n");
    return 1;
  }

  /* The wand, then ImageMagick's flood from the same seed. */
  WandSettings.grayTolerance = 20;
  short rect[4];
  auto t0 = bench::Clock::now();
  short mask = WandGrowRegion(0, doc, -1, 0, kSide / 2, kSide / 2, rect, 0, 0, 0, FALSE);
  const double wand = bench::Since(t0);
  const long wandRss = PeakRssK();
  if (mask <= 0) {
    fprintf(stderr, "WandGrowRegion failed: %d\n", mask);
    return 1;
  }
  const std::string seed = std::to_string(kSide / 2) + "," + std::to_string(kSide / 2);
  const long wandPixels = Selected(mask);
  BYTE seedValue = 0;
  {
    LPDOCRECORD d = DocLock(doc);
    BufReadRectStride(d->image, kSide / 2, kSide / 2, 1, 1, &seedValue, 1);
    DocUnlock(doc);
  }
  const double magick = bench::Run({"/usr/bin/convert", plasma, "-fuzz", std::to_string(20.0 * 100 / 255) + "%",
                                    "-fill", "white", "-draw", "color " + seed + " floodfill", flooded});

  /* Anti-aliasing the wand's mask. */
  const int aw = BufGetInfo(mask, 1), ah = BufGetInfo(mask, 2);
  t0 = bench::Clock::now();
  short aa = MaskAntiAliasEdges(mask, 255);
  const double aaSeconds = bench::Since(t0);
  BufFree(aa);
  BufFree(mask);
  DocClose(doc);

  /* The soft edge against libvips. */
  short discMask = Disc(disc);
  t0 = bench::Clock::now();
  short soft = SoftEdgeMask(discMask, 20, 2, FALSE, FALSE, FALSE);
  const double softSeconds = bench::Since(t0);
  const double vips = bench::Run({"vips", "gaussblur", disc, blurred, "13"});
  BufFree(soft);
  BufFree(discMask);

  printf("wand_seconds: %.3f\n", wand);
  printf("wand_spans: %ld\n", (long)WandSpanPushes);
  printf("wand_frame: %d,%d-%d,%d\n", rect[0], rect[1], rect[2], rect[3]);
  printf("wand_pixels: %ld\n", wandPixels);
  printf("imagemagick_pixels: %ld\n", Flooded(plasma, flooded, seedValue, 20));
  printf("wand_peak_rss_mb: %.1f\n", wandRss / 1024.0);
  printf("wand_rss_target_mb: %.1f\n", kPoolK / 1024.0 + 48);
  printf("imagemagick_floodfill_seconds: %.3f\n", magick);
  printf("wand_vs_imagemagick: %.2f\n", magick > 0 ? wand / magick : -1.0);
  printf("softedge_seconds: %.3f\n", softSeconds);
  printf("vips_gaussblur_seconds: %.3f\n", vips);
  printf("softedge_vs_vips: %.2f\n", vips > 0 ? softSeconds / vips : -1.0);
  printf("antialias_megapixels_per_second: %.1f\n", aaSeconds > 0 ? (double)aw * ah / 1e6 / aaSeconds : 0.0);
  VmShutdown();
  return 0;
}
