/* The geometry engines against libvips, in one run on the same image.
 *
 * A 6,000 x 4,000 RGB plasma from ImageMagick is turned by 90 degrees,
 * rotated by 17 degrees at Good and Best, resized by 0.37 at Good and
 * Best, and a 4,000 x 3,000 crop of it resized by 2.5 (the full image's
 * 15,000 x 10,000 result exceeds the store's strips): in core (a pool that
 * holds source and result) and out of core (a 32 MB pool). vips runs
 * single-threaded from a .v file to a .v file in the same folder. Targets:
 * in core within 1.5 x vips, out of core within 2 x in core, peak
 * resident memory out of core within the pool + 64 MB. */
#include "benchrun.h"
#include "bufint.h"
#include "resample.h"
#include "storebench.h"
#include "xform.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

double PeakResidentMb() {
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss / 1024.0;
}

long long Swapped() { return VmStats.bytesOut + VmStats.bytesIn; }

bool StartStore(long poolK) {
  Ini("ImgMemSize", std::to_string(poolK).c_str());
  Ini("EnableVM", "1");
  Ini("LimitVMSize", "0");
  VmLoadSettings();
  return VmInit() == 1;
}

/* A buffer from a binary PPM, read a row at a time. */
short LoadPpm(const std::string &path, short left, short top, short width, short height) {
  std::ifstream f(path, std::ios::binary);
  std::string magic;
  int w, h, max;
  f >> magic >> w >> h >> max;
  f.get();
  if (width <= 0) {
    width = (short)w;
    height = (short)h;
  }
  short id = BufCreate(24, width, height, 1, 4, 0);
  if (id <= 0)
    return id;
  std::vector<char> row((size_t)w * 3);
  ROWCURSOR c;
  BufOpenRows(id, 0, BUF_WRITEONLY, -1, &c);
  for (int y = 0; y < top + height; y++) {
    f.read(row.data(), (std::streamsize)row.size());
    if (y >= top)
      memcpy(BufSeekRow(&c, (short)(y - top)), row.data() + left * 3, (size_t)width * 3);
  }
  BufCloseRows(&c);
  return id;
}

void TurnedSize(short w, short h, short angle, short *dw, short *dh) {
  XFRECT r = {0, 0, w, h};
  XFPOINT p[4];
  XformRotateCorners(&r, p, (short)(w / 2), MAKELONG(angle, h / 2));
  short x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (const XFPOINT &q : p) {
    x0 = q.x < x0 ? q.x : x0;
    x1 = q.x > x1 ? q.x : x1;
    y0 = q.y < y0 ? q.y : y0;
    y1 = q.y > y1 ? q.y : y1;
  }
  *dw = (short)(x1 - x0 + 1);
  *dh = (short)(y1 - y0 + 1);
}

struct Op {
  const char *name;
  bool crop;
  std::vector<std::string> vips; /* after "vips", with IN and OUT */
};

/* Our seconds for one operation; the swapped bytes into *swapped. */
double RunOurs(const Op &op, const std::string &ppm, long long *swapped) {
  short src = op.crop ? LoadPpm(ppm, 0, 0, 4000, 3000) : LoadPpm(ppm, 0, 0, 0, 0);
  if (src <= 0)
    return -1;
  short sw = BufGetInfo(src, 1), sh = BufGetInfo(src, 2);
  std::string n = op.name;
  short dst;
  if (n == "rotate_90") {
    dst = BufCreate(24, sh, sw, 1, 4, 0);
  } else if (n.rfind("rotate_17", 0) == 0) {
    short dw, dh;
    TurnedSize(sw, sh, 17, &dw, &dh);
    dst = BufCreate(24, dw, dh, 1, 4, 0);
    BYTE white[3] = {255, 255, 255};
    BufFill(dst, white);
  } else {
    double s = op.crop ? 2.5 : 0.37;
    dst = BufCreate(24, (short)(sw * s + 0.5), (short)(sh * s + 0.5), 1, 4, 0);
  }
  if (dst <= 0) {
    BufFree(src);
    return -1;
  }
  /* The idle steps the program takes after an open write the loaded
   * strips back, so the operation starts from a clean source as vips
   * starts from its file. */
  for (int k = 0; k < 4096; k++)
    VmIdleFlush();
  long long before = Swapped(), written = VmStats.bytesOut;
  auto t0 = bench::Clock::now();
  short r;
  XFRECT e;
  if (n == "rotate_90") {
    WORD header[14];
    BufGetHeader(src, header);
    r = XformRotateQuarter(dst, src, TRUE, 0, header);
  } else if (n == "rotate_17_good") {
    r = XformRotateArbitrary(dst, src, 0, 0, 17, RES_QUALITY_GOOD, 0, &e);
  } else if (n == "rotate_17_best") {
    r = XformRotateBest(dst, src, 0, 0, 17, RES_QUALITY_BEST, 0, &e);
  } else if (n.find("good") != std::string::npos) {
    r = ResampleGood(src, dst, 0, 1);
  } else {
    r = ResampleBest(src, dst, 0, 1);
  }
  double t = bench::Since(t0);
  *swapped = Swapped() - before;
  if (getenv("GEOM_SWAP_SPLIT"))
    printf("%s_bytes_written: %lld\n", op.name, VmStats.bytesOut - written);
  BufFree(dst);
  BufFree(src);
  return r == 1 ? t : -1;
}

double RunVips(const Op &op, const std::string &dir) {
  std::vector<std::string> argv = {"vips"};
  for (const std::string &a : op.vips)
    argv.push_back(a == "IN" ? dir + (op.crop ? "/crop.v" : "/plasma.v") : a == "OUT" ? dir + "/out.v" : a);
  return bench::Run(argv);
}

} // namespace

int main(int argc, char **argv) {
  /* One operation by name, for profiling. */
  const char *only = argc > 1 ? argv[1] : nullptr;
  const char *tmp = getenv("TMPDIR");
  std::string dir = std::string(tmp ? tmp : "/tmp") + "/geometry";
  std::string ppm = dir + "/plasma.ppm";
  setenv("VIPS_CONCURRENCY", "1", 1);
  bench::Run({"mkdir", "-p", dir});
  if (bench::Run({"/usr/bin/convert", "-seed", "7", "-size", "6000x4000", "plasma:red-blue", ppm}) < 0 ||
      bench::Run({"vips", "copy", ppm, dir + "/plasma.v"}) < 0 ||
      bench::Run({"vips", "crop", dir + "/plasma.v", dir + "/crop.v", "0", "0", "4000", "3000"}) < 0) {
    printf("error: ImageMagick or vips did not make the plasma\n");
    return 1;
  }
  const Op ops[] = {
      {"rotate_90", false, {"rot", "IN", "OUT", "d90"}},
      {"rotate_17_good", false, {"rotate", "IN", "OUT", "17", "--interpolate", "bilinear"}},
      {"rotate_17_best", false, {"rotate", "IN", "OUT", "17", "--interpolate", "bicubic"}},
      {"resize_0.37_good", false, {"resize", "IN", "OUT", "0.37", "--kernel", "linear"}},
      {"resize_0.37_best", false, {"resize", "IN", "OUT", "0.37", "--kernel", "cubic"}},
      {"resize_2.5_good", true, {"resize", "IN", "OUT", "2.5"}},
      {"resize_2.5_best", true, {"resize", "IN", "OUT", "2.5"}},
  };
  const int count = sizeof ops / sizeof ops[0];
  double outCore[count], inCore[count];
  long long outSwap[count], inSwap[count];
  const long smallPoolK = 32768;
  if (!StartStore(smallPoolK)) {
    printf("error: image memory did not start\n");
    return 1;
  }
  for (int i = 0; i < count; i++)
    outCore[i] = only && strcmp(only, ops[i].name) ? 0 : RunOurs(ops[i], ppm, &outSwap[i]);
  double outPeak = PeakResidentMb();
  VmShutdown();
  if (!StartStore(640 * 1024)) {
    printf("error: image memory did not start\n");
    return 1;
  }
  for (int i = 0; i < count; i++)
    inCore[i] = only && strcmp(only, ops[i].name) ? 0 : RunOurs(ops[i], ppm, &inSwap[i]);
  VmShutdown();
  bool met = true;
  for (int i = 0; i < count; i++) {
    if (only && strcmp(only, ops[i].name))
      continue;
    double v = RunVips(ops[i], dir);
    double ratio = v > 0 ? inCore[i] / v : -1, outRatio = inCore[i] > 0 ? outCore[i] / inCore[i] : -1;
    printf("%s_in_core_s: %.3f\n", ops[i].name, inCore[i]);
    printf("%s_out_of_core_s: %.3f\n", ops[i].name, outCore[i]);
    printf("%s_vips_s: %.3f\n", ops[i].name, v);
    printf("%s_ratio_to_vips: %.2f\n", ops[i].name, ratio);
    printf("%s_out_of_core_ratio: %.2f\n", ops[i].name, outRatio);
    printf("%s_bytes_swapped_out_of_core: %lld\n", ops[i].name, outSwap[i]);
    printf("%s_bytes_swapped_in_core: %lld\n", ops[i].name, inSwap[i]);
    met = met && inCore[i] > 0 && outCore[i] > 0 && ratio <= 1.5 && outRatio <= 2.0;
  }
  printf("peak_resident_out_of_core_mb: %.1f\n", outPeak);
  printf("peak_resident_limit_mb: %.1f\n", smallPoolK / 1024.0 + 64);
  met = met && outPeak <= smallPoolK / 1024.0 + 64;
  printf("targets_met: %s\n", met ? "yes" : "no");
  return 0;
}
