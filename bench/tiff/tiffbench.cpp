/* Benchmark of the TIFF plug-in against tiffcp on one 6,000 x 4,000 RGB
 * picture with LZW strips: reading (fio read against tiffcp -c none) and
 * writing (the plug-in through fio's host, as fio write runs it, with LZW
 * chosen in its save options, against tiffcp -c lzw), each also without
 * the harness's netpbm side. Median times of several runs, the ratios and
 * the peak memory of the programs run. */
#include "../fiobench.h"
#include "fiohost.h"
#include "netpbm.h"
#include "plugskel.h"
#include "tif.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <vector>


namespace {

const int kRuns = 5;

using bench::Clock;
using bench::Median;
using bench::Run;
using bench::PluginRead;

/* The plug-in's write as fio write does it: the netpbm file read, the
 * record with LZW in slot 1, the file written; *alone gets the time of
 * the write without the netpbm read. */
double WriteOurs(const std::vector<FioFormat> &formats, size_t tif, const std::string &ppm, const std::string &out,
                 double *alone) {
  auto start = Clock::now();
  FioImage image;
  std::string error;
  if (!NetpbmRead(ppm, &image, &error))
    return -1;
  auto written = Clock::now();
  HGLOBAL h = PlugNewFileData(sizeof(TIFFTAIL));
  LPFILEDATA fd = (LPFILEDATA)GlobalLock(h);
  LPTIFFTAIL tail = (LPTIFFTAIL)((LPBYTE)fd + FILEDATA_SIZE);
  tail->slot[0].compression = TIF_COMP_LZW;
  tail->slot[0].stripKB = 8;
  tail->slot[1].kind = tail->slot[2].kind = TIF_KIND_NONE;
  GlobalUnlock(h);
  bool ok = FioWrite(formats, tif, h, image, out, &error);
  FileDataFree(h);
  if (!ok)
    std::fprintf(stderr, "write: %s\n", error.c_str());
  *alone = std::chrono::duration<double>(Clock::now() - written).count();
  return ok ? std::chrono::duration<double>(Clock::now() - start).count() : -1;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: tiff_bench WORKDIR BINDIR\n");
    return 2;
  }
  std::string dir = argv[1], bin = argv[2], fio = bin + "/fio";
  std::string ppm = dir + "/big.ppm", none = dir + "/big-none.tif", lzw = dir + "/big-lzw.tif";
  if (Run({"convert", "-size", "6000x4000", "gradient:navy-orange", "-fill", "white", "-draw", "circle 3000,2000 3000,600",
           "-attenuate", "0.3", "+noise", "Uniform", "-depth", "8", ppm}) < 0 ||
      Run({"convert", ppm, "-compress", "none", none}) < 0 || Run({"tiffcp", "-c", "lzw", "-r", "8", none, lzw}) < 0) {
    std::fprintf(stderr, "tiff_bench: cannot make the picture (ImageMagick and libtiff-tools are needed)\n");
    return 1;
  }
  std::vector<FioFormat> formats;
  std::string error;
  if (!FioLoadFormats(bin + "/PLUG_IN2", &formats, &error)) {
    std::fprintf(stderr, "tiff_bench: %s\n", error.c_str());
    return 1;
  }
  size_t tif = formats.size();
  for (size_t i = 0; i < formats.size(); i++)
    if (std::string(formats[i].info.Extension, 3) == "TIF")
      tif = i;
  if (tif == formats.size()) {
    std::fprintf(stderr, "tiff_bench: no TIFF plug-in\n");
    return 1;
  }
  std::vector<double> ourRead, readAlone, theirRead, ourWrite, writeAlone, theirWrite;
  for (int i = 0; i < kRuns; i++) {
    double alone = 0;
    ourRead.push_back(Run({fio, "read", lzw, dir + "/ours.ppm"}));
    readAlone.push_back(PluginRead(formats, lzw));
    theirRead.push_back(Run({"tiffcp", "-c", "none", lzw, dir + "/theirs-none.tif"}));
    ourWrite.push_back(WriteOurs(formats, tif, ppm, dir + "/ours-lzw.tif", &alone));
    writeAlone.push_back(alone);
    theirWrite.push_back(Run({"tiffcp", "-c", "lzw", none, dir + "/theirs-lzw.tif"}));
  }
  for (const auto *v : {&ourRead, &readAlone, &theirRead, &ourWrite, &theirWrite})
    if (*std::min_element(v->begin(), v->end()) < 0) {
      std::fprintf(stderr, "tiff_bench: a run failed\n");
      return 1;
    }
  struct rusage self, children;
  getrusage(RUSAGE_SELF, &self);
  getrusage(RUSAGE_CHILDREN, &children);
  double r1 = Median(ourRead), r2 = Median(theirRead), w1 = Median(ourWrite), w2 = Median(theirWrite);
  std::printf("TIFF 6000 x 4000 RGB LZW, median of %d runs\n", kRuns);
  double ra = Median(readAlone), wa = Median(writeAlone);
  std::printf("  read:  fio %.3f s, tiffcp -c none %.3f s, ratio %.2f (target 1.5)\n", r1, r2, r1 / r2);
  std::printf("         without fio's netpbm output %.3f s, ratio %.2f\n", ra, ra / r2);
  std::printf("  write: fio's way %.3f s, tiffcp -c lzw %.3f s, ratio %.2f (target 1.5)\n", w1, w2, w1 / w2);
  std::printf("         without fio's netpbm input %.3f s, ratio %.2f\n", wa, wa / w2);
  std::printf("  peak memory: this process %ld MB, largest child %ld MB\n", self.ru_maxrss / 1024, children.ru_maxrss / 1024);
  return 0;
}
