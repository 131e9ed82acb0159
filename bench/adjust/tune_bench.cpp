/* The Tune engines at full size beside libvips in one run: a 4,000 x
 * 3,000 RGB plasma made by ImageMagick, held in a pool that holds it and
 * its results, shown in a real view. Each of ours is the best of three:
 * HistCompute, ApplyTuneLut (a stored result), Negative and Auto Tonal
 * Adjustment as their commands run (with undo), TuneHueSatImage and
 * TuneBalanceImage. libvips runs single-threaded (VIPS_CONCURRENCY=1) on
 * .v files; its time for an operation that makes an image is the best of
 * nine of the command less the best of nine of `vips copy` of the same
 * input (maplut, invert, sRGB2HSV + linear + HSV2sRGB, recomb), for
 * hist_find, which writes no image, less `vipsheader` of the input (the
 * start and the opening); Auto Tonal against hist_find + maplut. Prints `name: value` lines: seconds, megapixels
 * per second and each ratio of our time to libvips's; the target is a
 * ratio of at most 2 for each. */
#include "benchrun.h"
#include "lvviews.h"
#include "storebench.h"

#include "appmodule.h"
#include "bufstore.h"
#include "doc.h"
#include "tuneeng.h"
#include "view.h"
#include "viewwnd.h"

#include "internal/screen.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kW = 4000, kH = 3000;
constexpr double kMegapixels = kW * (double)kH / 1e6;

double Best(const std::function<double()> &run) {
  double best = -1;
  for (int i = 0; i < 3; i++) {
    const double t = run();
    if (t < 0)
      return -1;
    best = best < 0 || t < best ? t : best;
  }
  return best;
}

double Timed(const std::function<bool()> &f) {
  auto start = bench::Clock::now();
  return f() ? bench::Since(start) : -1;
}

int Fail(const char *what) {
  fprintf(stderr, "tune_bench: %s\n", what);
  return 1;
}

struct Line {
  const char *name;
  double ours, vips;
};

} // namespace

int main(int argc, char **argv) {
  const std::string dir = argc > 1 ? argv[1] : "/tmp";
  setenv("LUMIVEX_DISPLAY", "headless", 1);
  setenv("VIPS_CONCURRENCY", "1", 1);
  const std::string ppm = dir + "/plasma.ppm", in = dir + "/in.v", out = dir + "/out.v";
  const std::string size = std::to_string(kW) + "x" + std::to_string(kH);
  if (bench::Run({"/usr/bin/convert", "-seed", "5", "-size", size, "plasma:", "-depth", "8", ppm}) < 0)
    return Fail("ImageMagick did not make the plasma");
  if (bench::Run({"vips", "copy", ppm, in}) < 0 || bench::Run({"vips", "identity", dir + "/lut.v", "--bands", "3"}) < 0)
    return Fail("vips did not make its files");
  std::ofstream(dir + "/recomb.mat") << "3 3\n0.9 0.05 0.05\n0.05 0.9 0.05\n0.05 0.05 0.9\n";

  Ini("ImgMemSize", "262144");
  Ini("EnableVM", "1");
  Ini("LimitVMSize", "0");
  if (!lv::ScreenSetFormat(1280, 1024, 24))
    return Fail("no 24-bit screen");
  std::string error;
  if (!LvvStart(TestAppInstance(), "", &error))
    return Fail(error.c_str());
  short image = LoadPpm24(ppm, kW, kH);
  if (image <= 0)
    return Fail("the plasma could not be loaded");
  short doc = DocCreate(image, 72.0f, 72.0f, 0, DOC_RGB);
  DocCurrent = doc;
  HWND view = ViewCreateForDoc("bench");
  if (!view || view == VIEW_QUEUED)
    return Fail("no view");
  ViewActivate(view, 0);
  ViewWnd.active = view;

  auto context = [&] {
    TUNECONTEXT c{};
    c.image = DocGetAttr(doc, 16);
    c.type = DOC_RGB;
    return c;
  };
  auto stored = [](short made) {
    if (made <= 0)
      return false;
    BufFree(made);
    return true;
  };

  const double hist = Best([&] {
    TuneContext = context();
    return Timed([&] { return HistCompute(&TuneContext) == 0; });
  });
  HistFree();
  const double lut = Best([&] {
    TuneContext = context();
    if (!LutAllocWork(FALSE))
      return -1.0;
    LPBYTE t = (LPBYTE)GlobalLock(WorkLut);
    for (int k = 0; k < 3 * 256; k++)
      t[k] = (BYTE)(255 - (k & 255) / 2);
    GlobalUnlock(WorkLut);
    TUNECONTEXT c = TuneContext;
    TuneContext.image = 0;
    TuneStoreOnly = TRUE;
    const double s = Timed([&] {
      ApplyTuneLut(1061, 16416, &c);
      return c.image != context().image;
    });
    TuneStoreOnly = FALSE;
    if (s >= 0)
      BufFree(c.image);
    LutFreeWork();
    return s;
  });
  /* The commands put a new image in place: one that did not ran nothing. */
  auto replaced = [&](const std::function<short()> &command) {
    const short before = DocGetAttr(doc, 16);
    return command() == 0 && DocGetAttr(doc, 16) != before;
  };
  const double negative = Best([&] { return Timed([&] { return replaced(TuneNegative); }); });
  const double hueSat = Best([&] {
    TUNECONTEXT c = context();
    return Timed([&] { return stored(TuneHueSatImage(0, &c, 40, 25)); });
  });
  TuneSampleColor[0] = 200, TuneSampleColor[1] = 150, TuneSampleColor[2] = 100;
  const double balance = Best([&] {
    TUNECONTEXT c = context();
    return Timed([&] { return stored(TuneBalanceImage(0, &c)); });
  });
  const double autoTonal = Best([&] { return Timed([&] { return replaced(TuneAutoTonal); }); });

  /* An image's operation less the copy of its input; the histogram, which
   * writes next to nothing, less the start that reads only the header. */
  const double copy = bench::BestOf({"vips", "copy", in, out});
  const double header = bench::BestOf({"vipsheader", in});
  const double histV = bench::BestOf({"vips", "hist_find", in, out}) - header;
  const double maplutV = bench::BestOf({"vips", "maplut", in, out, dir + "/lut.v"}) - copy;
  const double invertV = bench::BestOf({"vips", "invert", in, out}) - copy;
  const std::string hsv = dir + "/hsv.v", hsv2 = dir + "/hsv2.v";
  const double toHsv = bench::BestOf({"vips", "sRGB2HSV", in, hsv}) - copy;
  const double shift = bench::BestOf({"vips", "linear", hsv, hsv2, "1 1.25 1", "28 0 0", "--uchar"}) - copy;
  const double back = bench::BestOf({"vips", "HSV2sRGB", hsv2, out}) - copy;
  const double recombV = bench::BestOf({"vips", "recomb", in, out, dir + "/recomb.mat"}) - copy;
  printf("vips_copy_seconds: %.3f\nvips_header_seconds: %.3f\n", copy, header);

  const Line lines[] = {{"histcompute", hist, histV},        {"applytunelut", lut, maplutV},
                        {"negative", negative, invertV},      {"huesat", hueSat, toHsv + shift + back},
                        {"balance", balance, recombV},        {"autotonal", autoTonal, histV + maplutV}};
  bool met = true;
  for (const Line &l : lines) {
    const double ratio = l.ours > 0 && l.vips > 0 ? l.ours / l.vips : -1;
    printf("%s_seconds: %.3f\n%s_megapixels_per_second: %.1f\n%s_vips_seconds: %.3f\n%s_ratio_to_vips: %.2f\n",
           l.name, l.ours, l.name, l.ours > 0 ? kMegapixels / l.ours : 0.0, l.name, l.vips, l.name, ratio);
    met = met && ratio > 0 && ratio <= 2.0;
  }
  printf("targets_met: %d\n", met ? 1 : 0);
  LvvStop();
  return 0;
}
