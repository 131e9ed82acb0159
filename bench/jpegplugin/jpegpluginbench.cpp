/* Benchmark of the JPEG plug-in on the codec benchmark's 6,000 x 4,000
 * picture, quality 75 with 2 x 2 sampling: how much the plug-in adds to
 * the codec's own time, reading and writing, and fio read and fio write
 * against djpeg and cjpeg. Each step is timed alone, median of several
 * runs:
 *   codec      the codec's band calls in memory, as KF2JEP runs them;
 *   plug-in    KF2JPEG through fio's host in this process (file, row
 *              blocks, call-backs), without the netpbm side;
 *   fio        the fio program, netpbm file included, as the tools run. */
#include "../fiobench.h"
#include "fioopts.h"
#include "jepapi.h"
#include "netpbm.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

const int kRuns = 7;
/* per cent the plug-in may add to the codec's time */
const double kReadTarget = 5.0, kWriteTarget = 10.0;

using bench::Clock;
using bench::Median;
using bench::Run;
using bench::PluginRead;
using bench::Since;

/* ---- the codec alone, streams in memory ---- */

std::vector<unsigned char> gStream;
unsigned char gPutBuffer[65535];
size_t gStreamPos;

short FAR PASCAL MemPut(LPBYTE FAR *buffer, DWORD pos, LPWORD count, WORD) {
  if (pos != JEP_POS_CURRENT)
    gStreamPos = pos;
  if (gStream.size() < gStreamPos + *count)
    gStream.resize(gStreamPos + *count);
  std::memcpy(gStream.data() + gStreamPos, gPutBuffer, *count);
  gStreamPos += *count;
  *buffer = gPutBuffer;
  *count = sizeof gPutBuffer;
  return 0;
}

short FAR PASCAL MemGet(LPBYTE FAR *buffer, DWORD pos, LPWORD count, LPWORD endFlag) {
  if (pos != JEP_POS_CURRENT)
    gStreamPos = pos;
  size_t n = std::min<size_t>(*count, gStream.size() - gStreamPos);
  *buffer = gStream.data() + gStreamPos;
  *count = (WORD)n;
  *endFlag = 0;
  gStreamPos += n;
  return 0;
}

/* The band loop of either direction over a whole B, G, R picture; the
 * decoder's bands are copied into a picture made for the run, as a host
 * makes and fills its image. */
double CodecRun(bool compress, std::vector<unsigned char> &bgr, int width, int height) {
  JpegParams b;
  if (compress) {
    APPJEPSETDEFAULTCOMPRESS(&b);
    b.width = (WORD)width;
    b.height = (WORD)height;
    b.hSampling[0] = b.vSampling[0] = 2;
    b.quality = 25;
    b.putProc = JepFarRef(MemPut);
    gStream.clear();
  } else {
    APPJEPSETDEFAULTDECOMPRESS(&b);
    b.getProc = JepFarRef(MemGet);
  }
  b.bandWidth = 65535;
  b.bandHeight = 16;
  gStreamPos = 0;
  /* a new picture each run, as the host's is: the last run's memory is
   * given back first, so that both sides pay for fresh pages */
  if (!compress) {
    bgr.clear();
    bgr.shrink_to_fit();
  }
  auto start = Clock::now();
  if (!compress)
    bgr.assign((size_t)width * height * 3, 0);
  if ((compress ? APPJEPCOMPRESSBUFFINIT(&b) : APPJEPDECOMPRESSBUFFINIT(&b)) != 0 || b.width != width ||
      b.height != height)
    return -1;
  std::vector<unsigned char> band((size_t)b.bandWidth * b.bandHeight * 3);
  std::vector<LPBYTE> rows(b.bandHeight);
  for (int i = 0; i < b.bandHeight; i++)
    rows[i] = band.data() + (size_t)i * b.bandWidth * 3;
  WORD rect[4] = {0, 0, (WORD)(b.bandWidth - 1), (WORD)(b.bandHeight - 1)};
  for (;;) {
    if (compress)
      for (int y = rect[1]; y <= rect[3]; y++)
        rows[y - rect[1]] = bgr.data() + ((size_t)y * width + rect[0]) * 3;
    if ((compress ? APPJEPCOMPRESSBUFF(rows.data(), rect) : APPJEPDECOMPRESSBUFF(rows.data(), rect)) != 0)
      return -1;
    if (rect[2] < rect[0])
      break;
    for (int y = rect[1]; !compress && y <= rect[3]; y++)
      std::memcpy(bgr.data() + ((size_t)y * width + rect[0]) * 3, rows[y - rect[1]], (size_t)(rect[2] - rect[0] + 1) * 3);
  }
  return Since(start);
}

/* ---- the plug-in through fio's host ---- */

double PluginWrite(const std::vector<FioFormat> &formats, size_t jpg, const FioImage &image, const std::string &out) {
  HGLOBAL h = GlobalAlloc(GHND, FILEDATA_SIZE);
  std::string error;
  for (const char *opt : {"quality=25", "hSampling=2", "vSampling=2"})
    if (!FioApplyOption(h, "JPG", opt, &error))
      return FileDataFree(h), -1;
  auto start = Clock::now();
  bool ok = FioWrite(formats, jpg, h, image, out, &error);
  double t = Since(start);
  FileDataFree(h);
  return ok ? t : -1;
}

void Report(const char *what, double target, double codec, double plugin, double fio, const char *tool, double theirs) {
  double added = 100.0 * (plugin - codec) / codec;
  std::printf("  %s: codec %.3f s, plug-in %.3f s (adds %+.1f%%, target <= %.0f%%: %s)\n", what, codec, plugin, added,
              target, added <= target ? "met" : "missed");
  std::printf("  %*s  fio %.3f s, %s %.3f s, ratio %.2f; plug-in against %s %.2f\n", (int)std::strlen(what), "", fio,
              tool, theirs, fio / theirs, tool, plugin / theirs);
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: jpegplugin_bench WORKDIR PICTUREDIR BINDIR\n");
    return 2;
  }
  std::string dir = argv[1], photo = std::string(argv[2]) + "/photo.ppm", bin = argv[3], fio = bin + "/fio";
  std::string theirs = dir + "/cjpeg.jpg";
  if (access(photo.c_str(), R_OK) != 0 &&
      Run({"convert", "-seed", "11", "-size", "6000x4000", "plasma:fractal", "-blur", "0x2", "-attenuate", "0.4",
           "+noise", "Gaussian", "-depth", "8", photo}) < 0) {
    std::fprintf(stderr, "jpegplugin_bench: cannot make the picture (ImageMagick is needed)\n");
    return 1;
  }
  if (Run({"cjpeg", "-quality", "75", "-sample", "2x2", "-outfile", theirs, photo}) < 0) {
    std::fprintf(stderr, "jpegplugin_bench: cjpeg is missing or failed\n");
    return 1;
  }
  std::vector<FioFormat> formats;
  std::string error;
  FioImage image;
  if (!FioLoadFormats(bin + "/PLUG_IN2", &formats, &error) || !NetpbmRead(photo, &image, &error)) {
    std::fprintf(stderr, "jpegplugin_bench: %s\n", error.c_str());
    return 1;
  }
  size_t jpg = formats.size();
  for (size_t i = 0; i < formats.size(); i++)
    if (std::string(formats[i].info.Extension) == "JPG")
      jpg = i;
  if (jpg == formats.size()) {
    std::fprintf(stderr, "jpegplugin_bench: no JPEG plug-in\n");
    return 1;
  }
  std::vector<unsigned char> bgr, jpegBytes;
  for (const auto &row : image.rows)
    for (size_t x = 0; x < (size_t)image.width; x++)
      bgr.insert(bgr.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
  if (FILE *f = std::fopen(theirs.c_str(), "rb")) {
    int c;
    while ((c = std::fgetc(f)) != EOF)
      jpegBytes.push_back((unsigned char)c);
    std::fclose(f);
  }
  std::vector<unsigned char> decoded;
  std::vector<double> t[8];
  for (int i = 0; i < kRuns; i++) {
    gStream = jpegBytes;
    t[0].push_back(CodecRun(false, decoded, image.width, image.height));
    t[1].push_back(PluginRead(formats, theirs));
    t[2].push_back(Run({fio, "read", theirs, dir + "/fio.ppm"}));
    t[3].push_back(Run({"djpeg", "-outfile", dir + "/djpeg.ppm", theirs}));
    t[4].push_back(CodecRun(true, bgr, image.width, image.height));
    t[5].push_back(PluginWrite(formats, jpg, image, dir + "/plugin.jpg"));
    t[6].push_back(Run({fio, "write", photo, dir + "/fio.jpg", "--opt", "quality=25", "--opt", "hSampling=2", "--opt",
                        "vSampling=2"}));
    t[7].push_back(Run({"cjpeg", "-quality", "75", "-sample", "2x2", "-outfile", theirs, photo}));
  }
  for (const auto &v : t)
    if (*std::min_element(v.begin(), v.end()) < 0) {
      std::fprintf(stderr, "jpegplugin_bench: a run failed\n");
      return 1;
    }
  std::printf("JPEG plug-in, %d x %d RGB, quality 75, 2x2 sampling, median of %d runs\n", image.width, image.height,
              kRuns);
  Report("read ", kReadTarget, Median(t[0]), Median(t[1]), Median(t[2]), "djpeg", Median(t[3]));
  Report("write", kWriteTarget, Median(t[4]), Median(t[5]), Median(t[6]), "cjpeg", Median(t[7]));
  struct rusage self, children;
  getrusage(RUSAGE_SELF, &self);
  getrusage(RUSAGE_CHILDREN, &children);
  std::printf("  peak memory: this process %ld MB (picture and copies), largest child %ld MB\n", self.ru_maxrss / 1024,
              children.ru_maxrss / 1024);
  return 0;
}
