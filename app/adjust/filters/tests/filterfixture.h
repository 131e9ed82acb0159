/* The filters' tests: the tune tests' views and tools, a source and a
 * target buffer set up as a run's geometry for calling a kernel alone,
 * and pixels through libvips. */
#pragma once

#include "filter.h"
#include "tunefixture.h"

#include <string>
#include <vector>

class FilterTest : public TuneTest {
protected:
  void SetUp() override {
    TuneTest::SetUp();
    FilterGeometry = FILTERGEOMETRY{};
  }

  /* A kernel's run on px (w x h, bpp bytes a pixel) with the channel
   * offset and stride given; the target's pixels. */
  template <class Kernel>
  static std::vector<BYTE> RunKernel(const std::vector<BYTE> &px, short w, short h, short bpp, short offset,
                                     short stride, Kernel kernel, short *result = nullptr) {
    short source = BufCreate((short)(8 * bpp), w, h, 1, 4, 0);
    Write(source, px);
    short target = BufCopy(0, source, -1);
    FilterGeometry = FILTERGEOMETRY{};
    FilterGeometry.width = w;
    FilterGeometry.height = h;
    FilterGeometry.bytesPerPixel = bpp;
    FilterGeometry.rowBytes = (short)(w * bpp);
    FilterGeometry.channelOffset = offset;
    FilterGeometry.channelStride = stride;
    FilterGeometry.layout = stride != 1 || bpp == 1 ? FILTER_LAYOUT_SINGLE : bpp == 3 ? FILTER_LAYOUT_RGB
                                                                                     : FILTER_LAYOUT_CMYK;
    FilterGeometry.source = source;
    FilterGeometry.target = target;
    FilterGeometry.testMode = 1;
    short r = kernel();
    if (result)
      *result = r;
    std::vector<BYTE> out = Read(target);
    BufFree(target);
    BufFree(source);
    return out;
  }

  /* Pixels (gray or RGB) through vips ARGS... on a .v file; empty without
   * the tool. The output is read back as 8-bit PNM. */
  static std::vector<BYTE> Vips(const std::vector<BYTE> &px, int w, int h, int ch,
                                const std::vector<std::string> &args, const std::string &matrix = "") {
    if (!NeedTool("vips"))
      return {};
    std::string dir = ScratchDir("filter-vips");
    Pnm in;
    in.w = w, in.h = h, in.ch = ch, in.px = px;
    WritePnm(dir + "/in.pnm", in);
    std::vector<std::string> argv = {"vips"};
    for (const std::string &a : args)
      argv.push_back(a == "IN" ? dir + "/in.pnm" : a == "OUT" ? dir + "/out.v" : a == "MATRIX" ? dir + "/m.mat" : a);
    if (!matrix.empty()) {
      std::ofstream m(dir + "/m.mat");
      m << matrix;
    }
    RunResult r = RunTool(argv);
    EXPECT_EQ(r.status, 0) << r.err;
    RunResult c = RunTool({"vips", "cast", dir + "/out.v", dir + (ch == 1 ? "/out.pgm" : "/out.ppm"), "uchar"});
    EXPECT_EQ(c.status, 0) << c.err;
    return ReadPnm(dir + (ch == 1 ? "/out.pgm" : "/out.ppm")).px;
  }

  /* A photograph of w x h, gray or RGB, through ImageMagick. */
  static std::vector<BYTE> Photo(int w, int h, int ch) {
    if (!NeedTool("convert"))
      return {};
    std::string dir = ScratchDir("filter-photo");
    std::string out = dir + (ch == 1 ? "/p.pgm" : "/p.ppm");
    std::string size = std::to_string(w) + "x" + std::to_string(h) + "!";
    RunResult r = RunTool({"convert", "rose:", "-resize", size, "-depth", "8", out});
    EXPECT_EQ(r.status, 0) << r.err;
    return ReadPnm(out).px;
  }
};
