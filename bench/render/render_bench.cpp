/* Drawing an RGB document on a screen of its size, at 24 bits with the
 * screen gamma on and at 8 bits dithered to the colour cube: the band
 * renderer at 1:1 over every row in bands of the 32 KB band budget, and
 * RenderBands over the same rows, beside a bare SetDIBitsToDevice of the
 * finished DIB of the same pixels and ImageMagick single-threaded from an
 * MPC file (-gamma 1.8 for 24 bits, -ordered-dither o8x8,6 for 8). The
 * band renderer at 1:4 and 4:1 too. Prints `name: value` lines: rows a
 * second, and the ratios of our time over theirs.
 *
 *   render_bench [--size WxH]      (default 4000x3000) */
#include "benchrun.h"
#include "lvrender.h"

#include "bufstore.h"
#include "disp.h"
#include "doc.h"
#include "renderband.h"
#include "render.h"
#include "view.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 3;

/* The median seconds of kRuns calls. */
double Time(const std::function<void()> &f) {
  std::vector<double> t;
  for (int i = 0; i < kRuns; i++) {
    auto start = bench::Clock::now();
    f();
    t.push_back(bench::Since(start));
  }
  return bench::Median(t);
}

/* A photograph-like RGB picture: ramps in each channel with a little noise. */
LvrImage Picture(int w, int h) {
  LvrImage im;
  im.type = DOC_RGB;
  im.width = w;
  im.height = h;
  im.stride = (WORD)(w * 3);
  im.rows.resize((size_t)im.stride * h);
  unsigned s = 1;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      for (int c = 0; c < 3; c++) {
        s = s * 1103515245u + 12345u;
        int v = c == 0 ? x * 255 / w : c == 1 ? y * 255 / h : (x + y) * 255 / (w + h);
        v += (int)((s >> 16) % 25) - 12;
        im.rows[(size_t)y * im.stride + (size_t)x * 3 + c] = (BYTE)(v < 0 ? 0 : v > 255 ? 255 : v);
      }
  return im;
}

/* A bottom-up DIB of the picture: 24 bits blue, green, red, or 8 bits of
 * palette indexes. */
struct Dib {
  std::vector<BYTE> block;
  BITMAPINFO *Info() { return (BITMAPINFO *)block.data(); }
  BYTE *Bits() { return block.data() + 40 + 256 * 4; }
};

Dib MakeDib(const LvrImage &im, int bits) {
  const size_t stride = ((size_t)im.width * (bits / 8) + 3) / 4 * 4;
  Dib d;
  d.block.assign(40 + 256 * 4 + stride * im.height, 0);
  d.Info()->bmiHeader = {40, im.width, im.height, 1, (WORD)bits, BI_RGB, 0, 0, 0, (DWORD)(bits == 8 ? 256 : 0), 0};
  WORD *indexes = (WORD *)(d.block.data() + 40);
  for (int i = 0; i < 256; i++)
    indexes[i] = (WORD)i;
  for (int y = 0; y < im.height; y++) {
    const BYTE *src = im.rows.data() + (size_t)y * im.stride;
    BYTE *dst = d.Bits() + (size_t)(im.height - 1 - y) * stride;
    for (int x = 0; x < im.width; x++, src += 3)
      if (bits == 24) {
        dst[x * 3] = src[2];
        dst[x * 3 + 1] = src[1];
        dst[x * 3 + 2] = src[0];
      } else
        dst[x] = (BYTE)(src[0] / 51 * 36 + src[1] / 51 * 6 + src[2] / 51);
  }
  return d;
}

void Print(const std::string &name, double value) { printf("%s: %.3f\n", name.c_str(), value); }

struct Figures {
  double view, rows, blit, magick, reduce, magnify;
};

/* One depth: every figure of it; false when a step failed. */
bool Measure(int bits, const LvrImage &im, short doc, const std::string &mpc, const std::string &ini,
             Figures *f) {
  std::string error;
  LvrScreen screen{im.width, im.height, bits, ini};
  if (!LvrSetUpScreen(screen, &error)) {
    fprintf(stderr, "render_bench: %s\n", error.c_str());
    return false;
  }
  const RECT all = LvrScreenRect();
  bool ok = true;
  auto paint = [&](short mode, short factor) {
    LvrViewSettings s;
    s.zoomMode = mode;
    s.factor = factor;
    HWND view = LvrMakeView(doc, s, all);
    if (!view)
      return -1.0;
    HDC dc = GetDC(view);
    double t = Time([&] { ok = ViewPaintBands(dc, view, &all, 0, 0, VIEW_PAINT_CANVAS) == 1 && ok; });
    ReleaseDC(view, dc);
    LvrCloseView(view);
    return t;
  };
  f->view = paint(ZOOM_ACTUAL, 1);
  f->reduce = paint(ZOOM_REDUCE, 4);
  f->magnify = paint(ZOOM_MAGNIFY, 4);
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  f->rows = Time([&] {
    ok = RenderBands(dc, 0, 0, (short)im.width, (short)im.height, im.rows.data(), 0, (short)im.width,
                     (short)im.height, im.stride, 0, FALSE, DOC_RGB) == RENDER_DRAWN && ok;
  });
  Dib dib = MakeDib(im, bits == 8 ? 8 : 24);
  HPALETTE old = bits == 8 ? SelectPalette(dc, HalftonePalette, FALSE) : 0;
  if (bits == 8)
    RealizePalette(dc);
  f->blit = Time([&] {
    SetDIBitsToDevice(dc, 0, 0, im.width, im.height, 0, 0, 0, im.height, dib.Bits(), dib.Info(),
                      bits == 8 ? DIB_PAL_COLORS : DIB_RGB_COLORS);
  });
  if (old)
    SelectPalette(dc, old, FALSE);
  DeleteDC(dc);
  std::vector<double> runs;
  for (int i = 0; i < kRuns; i++)
    runs.push_back(bits == 8 ? bench::Run({"/usr/bin/convert", "-limit", "thread", "1", mpc, "-ordered-dither",
                                           "o8x8,6", "null:"})
                             : bench::Run({"/usr/bin/convert", "-limit", "thread", "1", mpc, "-gamma", "1.8",
                                           "null:"}));
  f->magick = bench::Median(runs);
  if (!ok || f->view < 0 || f->reduce < 0 || f->magnify < 0 || f->magick < 0) {
    fprintf(stderr, "render_bench: a drawing at %d bits or ImageMagick failed\n", bits);
    return false;
  }
  return true;
}

} // namespace

int main(int argc, char **argv) {
  LvrScreen size{4000, 3000, 24, ""};
  if (argc == 3 && std::string(argv[1]) == "--size") {
    if (!LvrParseScreen(std::string(argv[2]) + "x24", &size)) {
      fprintf(stderr, "usage: render_bench [--size WxH]\n");
      return 2;
    }
  } else if (argc != 1) {
    fprintf(stderr, "usage: render_bench [--size WxH]\n");
    return 2;
  }
  setenv("LUMIVEX_DISPLAY", "headless", 1);
  if (VmInit() != 1 || DocInitTable() != 1) {
    fprintf(stderr, "render_bench: image memory did not start\n");
    return 1;
  }
  const char *home = getenv("LUMIVEX_HOME");
  const std::string dir = std::string(home ? home : "/tmp") + "/render_bench";
  std::filesystem::create_directories(dir);
  const std::string ppm = dir + "/img.ppm", mpc = dir + "/img.mpc", ini = dir + "/bench.ini";
  std::ofstream(ini, std::ios::trunc) << "[UI]\r\nEnableScrGamma=1\r\n";

  const LvrImage im = Picture(size.width, size.height);
  {
    std::ofstream f(ppm, std::ios::binary | std::ios::trunc);
    f << "P6\n" << im.width << " " << im.height << "\n255\n";
    f.write((const char *)im.rows.data(), (std::streamsize)im.rows.size());
  }
  if (bench::Run({"/usr/bin/convert", ppm, mpc}) < 0) {
    fprintf(stderr, "render_bench: ImageMagick's convert did not make %s\n", mpc.c_str());
    return 1;
  }
  std::string error;
  short doc = LvrMakeDocument(im, &error);
  if (doc <= 0) {
    fprintf(stderr, "render_bench: %s\n", error.c_str());
    return 1;
  }
  printf("size: %dx%d\n", im.width, im.height);
  for (int bits : {24, 8}) {
    Figures f{};
    if (!Measure(bits, im, doc, mpc, ini, &f))
      return 1;
    const std::string d = std::to_string(bits);
    const double rows = im.height;
    Print("view" + d + "_rows_per_s", rows / f.view);
    Print("rows" + d + "_rows_per_s", rows / f.rows);
    Print("blit" + d + "_rows_per_s", rows / f.blit);
    Print("magick" + d + "_rows_per_s", rows / f.magick);
    Print("view" + d + "_vs_blit", f.view / f.blit);
    Print("view" + d + "_vs_magick", f.view / f.magick);
    Print("rows" + d + "_vs_blit", f.rows / f.blit);
    Print("rows" + d + "_vs_magick", f.rows / f.magick);
    Print("view" + d + "_1to4_rows_per_s", rows / f.reduce);
    Print("view" + d + "_4to1_rows_per_s", rows / f.magnify);
  }
  DocClose(doc);
  VmShutdown();
  std::filesystem::remove_all(dir);
  return 0;
}
