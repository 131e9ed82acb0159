/* The Effects kernels at full size beside libvips in one run: a 4,000 x
 * 3,000 RGB plasma made by ImageMagick, in a pool that holds it and the
 * target, each kernel (the fixed convolutions among them) run on FilterGeometry as the frame sets it (cell
 * size 5, strength 3, variance 10, length 5 at 30 degrees, units 5 x 5),
 * best of three. libvips runs single-threaded (VIPS_CONCURRENCY=1) on a .v
 * file of the image stacked four times; its time for an operation is the
 * best of nine of the command less the best of nine of `vips copy` of the
 * same input, divided by four (on one image a process's start varies more
 * than the cheaper operations take). Prints
 * `name: value` lines: megapixels per second and the ratio of our time to
 * libvips's for the nearest operation (target: at most 2); Despeckle,
 * Diffuse and Trace Contour have no such operation and report their speed
 * only. A second argument runs only the filters whose names hold it. */
#include "benchrun.h"
#include "storebench.h"

#include "bufstore.h"
#include "filterkern.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kW = 4000, kH = 3000, kStack = 4;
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

/* A vips integer matrix file of rows of numbers. */
void Matrix(const std::string &path, int w, int h, int scale, int offset, const std::vector<int> &m) {
  std::ofstream f(path);
  f << w << " " << h << " " << scale << " " << offset << "\n";
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++)
      f << m[(size_t)y * w + x] << (x + 1 < w ? " " : "\n");
  }
}

struct Line {
  const char *name;
  std::function<short()> kernel;
  std::vector<std::vector<std::string>> vips; /* commands whose times add up */
};

} // namespace

int main(int argc, char **argv) {
  const std::string dir = argc > 1 ? argv[1] : "/tmp";
  setenv("VIPS_CONCURRENCY", "1", 1);
  const std::string ppm = dir + "/plasma.ppm", in = dir + "/in.v", out = dir + "/out.v", mid = dir + "/mid.v";
  const std::string size = std::to_string(kW) + "x" + std::to_string(kH);
  if (bench::Run({"/usr/bin/convert", "-seed", "5", "-size", size, "plasma:", "-depth", "8", ppm}) < 0 ||
      bench::Run({"vips", "copy", ppm, in}) < 0) {
    fprintf(stderr, "filters_bench: the plasma or its .v file was not made\n");
    return 1;
  }
  Ini("ImgMemSize", "262144");
  Ini("EnableVM", "1");
  Ini("LimitVMSize", "0");
  short source = VmInit() == 1 ? LoadPpm24(ppm, kW, kH) : -1;
  std::remove(ppm.c_str());
  short target = source > 0 ? BufCreate(24, kW, kH, 1, 4, 0) : -1;
  if (target <= 0) {
    fprintf(stderr, "filters_bench: the image was not loaded\n");
    return 1;
  }
  FilterGeometry.width = kW;
  FilterGeometry.height = kH;
  FilterGeometry.bytesPerPixel = 3;
  FilterGeometry.rowBytes = kW * 3;
  FilterGeometry.layout = FILTER_LAYOUT_RGB;
  FilterGeometry.channelOffset = 0;
  FilterGeometry.channelStride = 1;
  FilterGeometry.source = source;
  FilterGeometry.target = target;

  std::vector<int> ones(25, 1);
  Matrix(dir + "/box5.mat", 5, 5, 25, 0, ones);
  Matrix(dir + "/emboss.mat", 1, 3, 1, 128, {1, 0, -1});
  Matrix(dir + "/blur3.mat", 3, 3, 9, 0, std::vector<int>(9, 1));
  Matrix(dir + "/sharpen3.mat", 3, 3, 1, 0, {0, -1, 0, -1, 5, -1, 0, -1, 0});
  Matrix(dir + "/edge3.mat", 3, 3, 1, 0, {-1, -2, -1, -2, 13, -2, -1, -2, -1});
  Matrix(dir + "/findedge.mat", 3, 3, 1, 0, {-1, -1, -1, -1, 8, -1, -1, -1, -1});
  /* The trail of length 5 at 30 degrees, centred in a 9 x 7 matrix. */
  short pts[64];
  const short count = FilterLinePoints(0, 0, -4, 3, pts);
  std::vector<int> trail(63, 0);
  for (int i = 0; i < count; i++)
    trail[(size_t)(pts[2 * i + 1] + 3) * 9 + pts[2 * i] + 4] = 1;
  Matrix(dir + "/trail.mat", 9, 7, count, 0, trail);
  std::ofstream(dir + "/luma.mat") << "3 3\n" << 38 / 128.0 << " " << 75 / 128.0 << " " << 15 / 128.0 << "\n"
                                   << 38 / 128.0 << " " << 75 / 128.0 << " " << 15 / 128.0 << "\n"
                                   << 38 / 128.0 << " " << 75 / 128.0 << " " << 15 / 128.0 << "\n";
  const double sigma = std::sqrt(10 * 10 / 4.0 + 8 * 8 / 12.0);
  char sigmaText[32];
  snprintf(sigmaText, sizeof sigmaText, "%.3f", sigma);
  const std::string noise = dir + "/noise.v";

  auto conv = [&](const char *matrix) {
    return std::vector<std::vector<std::string>>{{"vips", "conv", in, out, dir + "/" + matrix, "--precision", "integer"}};
  };
  const std::vector<Line> lines = {
      {"blur", [] { return FilterBlur(3); }, conv("blur3.mat")},
      {"sharpen", [] { return FilterSharpen(3); }, conv("sharpen3.mat")},
      {"edgeenhance", [] { return FilterEdgeEnhance(3); }, conv("edge3.mat")},
      {"findedge", [] { return FilterFindEdge(0, 0); }, conv("findedge.mat")},
      {"focus", [] { return FilterFocus(3); }, conv("sharpen3.mat")},
      {"gaussblur", [] { return FilterGaussBlur(10); }, {{"vips", "gaussblur", in, out, sigmaText}}},
      {"average", [] { return FilterAverage(5); },
       {{"vips", "conv", in, out, dir + "/box5.mat", "--precision", "integer"}}},
      {"median", [] { return FilterMedian(5); }, {{"vips", "rank", in, out, "5", "5", "12"}}},
      {"maximum", [] { return FilterMaximum(5); }, {{"vips", "rank", in, out, "5", "5", "24"}}},
      {"minimum", [] { return FilterMinimum(5); }, {{"vips", "rank", in, out, "5", "5", "0"}}},
      {"emboss", [] { return FilterEmboss(2, 0, 2); },
       {{"vips", "conv", in, out, dir + "/emboss.mat", "--precision", "integer"}}},
      {"motionblur", [] { return FilterMotionBlur(5, 30, 0); },
       {{"vips", "conv", in, out, dir + "/trail.mat", "--precision", "integer"}}},
      {"mosaic", [] { return FilterMosaic(5, 5); },
       {{"vips", "shrink", in, mid, "5", "5"}, {"vips", "zoom", mid, out, "5", "5"}}},
      {"monochrome", [] { return FilterMonochrome(0); }, {{"vips", "recomb", in, out, dir + "/luma.mat"}}},
      {"addnoise", [] { return FilterNoiseNormal(10); },
       {{"vips", "gaussnoise", noise, std::to_string(kW), std::to_string(kH), "--sigma", "10"},
        {"vips", "add", in, noise, out}}},
      {"despeckle", [] { return FilterDespeckle(3); }, {}},
      {"diffuse", [] { return FilterDiffuse(5); }, {}},
      {"tracecontour", [] { return FilterTraceContour(0, 0, 127); }, {}},
  };
  /* libvips works on the image joined below itself twice (kStack high),
   * its times divided by kStack: the cheaper operations then take well
   * above the variation of a process's start. */
  const std::string tall = dir + "/tall.v", half = dir + "/half.v";
  if (bench::Run({"vips", "join", in, in, half, "vertical"}) < 0 ||
      bench::Run({"vips", "join", half, half, tall, "vertical"}) < 0) {
    fprintf(stderr, "filters_bench: the stacked .v file was not made\n");
    return 1;
  }
  const auto onTall = [&](std::vector<std::string> cmd) {
    for (std::string &a : cmd)
      a = a == in ? tall : a == std::to_string(kH) ? std::to_string(kH * kStack) : a;
    return cmd;
  };
  const double copy = bench::BestOf({"vips", "copy", tall, out});
  printf("vips_copy_seconds: %.3f\n", copy / kStack);
  for (const Line &l : lines) {
    if (argc > 2 && std::string(l.name).find(argv[2]) == std::string::npos)
      continue;
    const double ours = Best([&] {
      auto start = bench::Clock::now();
      return l.kernel() == 0 ? bench::Since(start) : -1.0;
    });
    if (ours < 0) {
      printf("%s: failed\n", l.name);
      continue;
    }
    printf("%s_mpix_per_s: %.1f\n", l.name, kMegapixels / ours);
    if (l.vips.empty())
      continue;
    double theirs = 0;
    for (const auto &cmd : l.vips)
      theirs += (bench::BestOf(onTall(cmd)) - copy) / kStack;
    printf("%s_vips_seconds: %.3f\n%s_vs_vips: %.2f (target <= 2)\n", l.name, theirs, l.name, ours / theirs);
  }
  BufFree(target);
  BufFree(source);
  VmShutdown();
  for (const std::string &f : {in, out, mid, noise, tall, half})
    std::remove(f.c_str());
  return 0;
}
