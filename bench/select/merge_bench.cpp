/* The compositor at full size, in one run beside the independent tools:
 * a 4,000 x 3,000 RGB plasma under a floating image of its size (another
 * plasma) with a disc mask whose edge falls off over 64 pixels, merged by
 * DocMergeFloating in Always at 50 %, in core (a pool that holds image,
 * floating image and mask) and out of core (a 32 MB pool).
 * - ImageMagick's `composite -dissolve 50` with the mask, and libvips's
 *   `composite2` (single-threaded, .v files) of the floating image with
 *   the mask at half strength as its alpha, on the same pixels; both
 *   include reading and writing their files. Targets: in core at most
 *   half ImageMagick's time and at most 1.5 x libvips's.
 * - The fast path (no settings, a mask of 255 only) against memcpy of the
 *   same bytes: at least half memcpy's speed.
 * - Peak resident memory out of core: at most the pool + 48 MB. */
#include "benchrun.h"
#include "bufint.h"
#include "bufstore.h"
#include "doc.h"
#include "docrows.h"
#include "merge.h"
#include "storebench.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int kW = 4000, kH = 3000;
constexpr long kSmallPoolK = 32768, kLargePoolK = 160 * 1024;

double PeakResidentMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024.0;
}

bool StartStore(long poolK) {
  Ini("ImgMemSize", std::to_string(poolK).c_str());
  Ini("EnableVM", "1");
  Ini("LimitVMSize", "0");
  VmLoadSettings();
  return VmInit() == 1 && DocInitTable() == 1;
}

/* A buffer from a binary PPM or PGM, read a row at a time. */
short LoadPnm(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::string magic;
  int w, h, max;
  f >> magic >> w >> h >> max;
  f.get();
  const int n = magic == "P6" ? 3 : 1;
  if (w != kW || h != kH || max != 255)
    return -1;
  short id = BufCreate((short)(8 * n), kW, kH, 1, 4, 0);
  if (id <= 0)
    return id;
  ROWCURSOR c;
  BufOpenRows(id, 0, BUF_WRITEONLY, -1, &c);
  for (int y = 0; y < kH; y++)
    f.read(reinterpret_cast<char *>(BufNextRow(&c)), (std::streamsize)kW * n);
  BufCloseRows(&c);
  return id;
}

/* The disc of 255 (radius 1,300) whose edge falls to 0 over 64 pixels. */
void WriteDisc(const std::string &path) {
  std::ofstream f(path, std::ios::binary);
  f << "P5\n" << kW << " " << kH << "\n255\n";
  std::vector<char> row(kW);
  for (int y = 0; y < kH; y++) {
    for (int x = 0; x < kW; x++) {
      const double dx = x - kW / 2, dy = y - kH / 2, r = __builtin_sqrt(dx * dx + dy * dy);
      row[x] = (char)(r <= 1300 ? 255 : r >= 1364 ? 0 : (int)((1364 - r) * 255 / 64));
    }
    f.write(row.data(), kW);
  }
}

/* A document over the under image with the floating image and mask at
 * (0, 0); settings in Always at the opacity, none for 0. */
short MakeDoc(short image, short floating, short mask, WORD opacity) {
  short doc = DocCreate(image, 72.0f, 72.0f, 0, DOC_RGB);
  if (doc <= 0)
    return doc;
  LPDOCRECORD d = DocLock(doc);
  d->floating = floating, d->mask = mask, d->selKind = 5;
  d->selX = 0, d->selY = 0, d->selWidth = kW, d->selHeight = kH;
  if (opacity) {
    d->mergeSettings = GlobalAlloc(GMEM_MOVEABLE, sizeof(MERGESETTINGS));
    LPMERGESETTINGS s = (LPMERGESETTINGS)GlobalLock(d->mergeSettings);
    MergeSettingsInit(s);
    s->opacity = opacity;
    GlobalUnlock(d->mergeSettings);
  }
  DocUnlock(doc);
  return doc;
}

/* Row y of a PNM file of n bytes a pixel. */
std::vector<BYTE> FileRow(const std::string &path, int n, int y) {
  std::ifstream f(path, std::ios::binary);
  std::string magic;
  int w, h, max;
  f >> magic >> w >> h >> max;
  f.get();
  f.seekg((std::streamoff)y * w * n, std::ios::cur);
  std::vector<BYTE> row((size_t)w * n);
  f.read(reinterpret_cast<char *>(row.data()), (std::streamsize)row.size());
  return row;
}

/* The middle row of the merged image as the compositor's formula makes
 * it from the files' pixels. */
bool MiddleRowRight(short image, const std::string &under, const std::string &over, const std::string &maskPath,
                    WORD opacity) {
  const int y = kH / 2;
  std::vector<BYTE> t = FileRow(under, 3, y), f = FileRow(over, 3, y), m = FileRow(maskPath, 1, y), got(t.size());
  if (BufReadRectStride(image, 0, (short)y, kW, 1, got.data(), (WORD)got.size()) != 1)
    return false;
  for (size_t i = 0; i < t.size(); i++) {
    unsigned a = m[i / 3];
    if (opacity)
      a = (opacity * a + 50) / 100;
    const BYTE want = a == 0 ? t[i] : a == 255 ? f[i] : (BYTE)((f[i] * a + t[i] * (256 - a) + 128) >> 8);
    if (got[i] != want)
      return false;
  }
  return true;
}

bool AllRight = true;

/* Seconds of one merge of the files; the loaded strips written back
 * first, so the merge starts from a settled store. */
double MergeOnce(const std::string &under, const std::string &over, const std::string &maskPath, WORD opacity) {
  short image = LoadPnm(under), floating = LoadPnm(over), mask = LoadPnm(maskPath);
  if (image <= 0 || floating <= 0 || mask <= 0)
    return -1;
  short doc = MakeDoc(image, floating, mask, opacity);
  if (doc <= 0)
    return -1;
  for (int k = 0; k < 4096; k++)
    VmIdleFlush();
  auto t0 = bench::Clock::now();
  short r = DocMergeFloating(doc, 0);
  const double t = bench::Since(t0);
  AllRight = AllRight && MiddleRowRight(image, under, over, maskPath, opacity);
  DocClose(doc);
  return r == 2 ? t : -1;
}

double Median3(const std::string &under, const std::string &over, const std::string &mask, WORD opacity) {
  std::vector<double> v;
  for (int i = 0; i < 3; i++)
    v.push_back(MergeOnce(under, over, mask, opacity));
  for (double s : v)
    if (s < 0)
      return -1;
  return bench::Median(v);
}

/* memcpy of one image's bytes, row by row as the fast path copies. */
double MemcpySeconds() {
  const size_t bytes = (size_t)kW * kH * 3;
  std::vector<BYTE> a(bytes, 1), b(bytes, 2);
  std::vector<double> v;
  for (int i = 0; i < 3; i++) {
    auto t0 = bench::Clock::now();
    for (int y = 0; y < kH; y++)
      memcpy(b.data() + (size_t)y * kW * 3, a.data() + (size_t)y * kW * 3, (size_t)kW * 3);
    v.push_back(bench::Since(t0));
  }
  volatile BYTE sink = b[bytes / 2];
  (void)sink;
  return bench::Median(v);
}

} // namespace

int main(int argc, char **argv) {
  const std::string dir = argc > 1 ? argv[1] : "/tmp";
  /* "fast" alone: the fast path in core, for profiling. */
  const bool fastOnly = argc > 2 && !strcmp(argv[2], "fast");
  const std::string under = dir + "/under.ppm", over = dir + "/over.ppm", disc = dir + "/disc.pgm",
                    full = dir + "/full.pgm";
  setenv("VIPS_CONCURRENCY", "1", 1);
  const std::string size = std::to_string(kW) + "x" + std::to_string(kH);
  if (bench::Run({"/usr/bin/convert", "-seed", "3", "-size", size, "plasma:", "-depth", "8", under}) < 0 ||
      bench::Run({"/usr/bin/convert", "-seed", "9", "-size", size, "plasma:", "-depth", "8", over}) < 0 ||
      bench::Run({"/usr/bin/convert", "-size", size, "xc:white", "-depth", "8", full}) < 0) {
    printf("error: ImageMagick did not make the images\n");
    return 1;
  }
  WriteDisc(disc);
  if (bench::Run({"vips", "copy", under, dir + "/under.v"}) < 0 || bench::Run({"vips", "copy", over, dir + "/over.v"}) < 0 ||
      bench::Run({"vips", "linear", disc, dir + "/half.v", "0.5", "0", "--uchar"}) < 0 ||
      bench::Run({"vips", "bandjoin", dir + "/over.v " + dir + "/half.v", dir + "/overa.v"}) < 0) {
    printf("error: vips did not make its images\n");
    return 1;
  }

  if (fastOnly) {
    if (!StartStore(kLargePoolK))
      return 1;
    for (int i = 0; i < 10; i++)
      printf("fast_path_s: %.3f\n", MergeOnce(under, over, full, 0));
    return 0;
  }
  if (!StartStore(kSmallPoolK)) {
    printf("error: image memory did not start\n");
    return 1;
  }
  const double outCore = MergeOnce(under, over, disc, 50);
  const double outPeak = PeakResidentMb();
  VmShutdown();
  if (!StartStore(kLargePoolK)) {
    printf("error: image memory did not start\n");
    return 1;
  }
  const double inCore = Median3(under, over, disc, 50);
  const double fast = Median3(under, over, full, 0);
  VmShutdown();
  const double copy = MemcpySeconds();

  std::vector<double> im, vips;
  for (int i = 0; i < 3; i++) {
    im.push_back(bench::Run({"/usr/bin/composite", "-dissolve", "50", over, under, disc, dir + "/im.ppm"}));
    vips.push_back(bench::Run({"vips", "composite2", dir + "/under.v", dir + "/overa.v", dir + "/out.v", "over"}));
  }
  const double imS = bench::Median(im), vipsS = bench::Median(vips);
  const double fastRatio = fast > 0 ? copy / fast : -1;
  const double limit = kSmallPoolK / 1024.0 + 48;

  printf("merge_in_core_s: %.3f\n", inCore);
  printf("merge_out_of_core_s: %.3f\n", outCore);
  printf("imagemagick_dissolve_s: %.3f\n", imS);
  printf("vips_composite2_s: %.3f\n", vipsS);
  printf("merge_ratio_to_imagemagick: %.2f\n", imS > 0 ? inCore / imS : -1.0);
  printf("merge_ratio_to_vips: %.2f\n", vipsS > 0 ? inCore / vipsS : -1.0);
  printf("fast_path_s: %.3f\n", fast);
  printf("memcpy_s: %.3f\n", copy);
  printf("fast_path_speed_of_memcpy: %.2f\n", fastRatio);
  printf("peak_resident_out_of_core_mb: %.1f\n", outPeak);
  printf("peak_resident_limit_mb: %.1f\n", limit);
  const bool met = inCore > 0 && outCore > 0 && imS > 0 && vipsS > 0 && inCore <= imS / 2 &&
                   inCore <= 1.5 * vipsS && fastRatio >= 0.5 && outPeak <= limit;
  printf("merged_rows_right: %s\n", AllRight ? "yes" : "no");
  printf("targets_met: %s\n", met && AllRight ? "yes" : "no");
  return 0;
}
