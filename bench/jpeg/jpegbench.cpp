/* Benchmark of the JPEG codec against cjpeg and djpeg on one large
 * photographic RGB picture: quality 75 (our factor 25, the same tables),
 * 2 x 2 sampling; median times of several runs, the ratios, the PSNR of
 * each decode against the source and peak memory. */
#include "jepapi.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Measures the JPEG codec in this process and the cjpeg and djpeg tools as child processes, all on
// the same picture. Encode and Decode drive the codec band by band, while Put and Get serve as its
// output and input streams through shared globals, so only one encode and one decode can be under
// way at a time. Run starts a tool and waits for it. Every picture is held as packed B G R, which
// lets Psnr compare any two byte by byte.
extern char **environ;

namespace {

const int kRuns = 5;

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> bgr;
};

// A file that cannot be opened gives an empty vector, and a short read trims the vector to the
// bytes had.
std::vector<unsigned char> ReadFile(const std::string &path) {
  std::vector<unsigned char> d;
  FILE *f = std::fopen(path.c_str(), "rb");
  if (!f)
    return d;
  std::fseek(f, 0, SEEK_END);
  d.resize(std::ftell(f));
  std::fseek(f, 0, SEEK_SET);
  size_t n = std::fread(d.data(), 1, d.size(), f);
  d.resize(n);
  std::fclose(f);
  return d;
}

/* P6 with maximum 255, turned into B G R. */
bool ReadPpm(const std::string &path, Picture *p) {
  std::vector<unsigned char> d = ReadFile(path);
  int w, h, max, used = 0;
  // %n stores the characters consumed and is not counted in the result, so 3 means that all three
  // numbers were read.
  if (d.size() < 16 || std::sscanf(reinterpret_cast<const char *>(d.data()), "P6 %d %d %d%n", &w, &h, &max, &used) != 3 ||
      max != 255)
    return false;
  // One whitespace byte separates the header from the pixels: "P6 6000 4000 255" is 16 characters,
  // so the pixels start at 17.
  size_t start = used + 1, bytes = (size_t)w * h * 3;
  if (d.size() < start + bytes)
    return false;
  p->width = w;
  p->height = h;
  p->bgr.assign(d.begin() + start, d.begin() + start + bytes);
  for (size_t i = 0; i < bytes; i += 3)
    std::swap(p->bgr[i], p->bgr[i + 2]);
  return true;
}

// Returns the tool's exit code, or -1 when it could not be started or did not exit normally. The
// name is looked up on PATH; a non-empty out receives the tool's standard output.
int Run(const std::vector<std::string> &argv, const std::string &out = "") {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (!out.empty())
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char *> args;
  for (const std::string &a : argv)
    args.push_back(const_cast<char *>(a.c_str()));
  // The argument array must end in a null pointer. Its other entries point into argv's strings,
  // which outlive the spawn call.
  args.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc)
    return -1;
  int status;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double Seconds(std::chrono::steady_clock::time_point a) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

// Takes a copy, so sorting leaves the caller's times in order. The vector must not be empty; with
// five runs the answer is element 2.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Pools the squared error of all three channels. Pictures of different size, or empty ones, give
// 0; identical ones give 99 in place of infinity. A mean squared error of 1 gives 10 log10(65025)
// = 48.13 dB.
double Psnr(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b) {
  if (a.size() != b.size() || a.empty())
    return 0;
  double sum = 0;
  for (size_t i = 0; i < a.size(); i++) {
    double d = (double)a[i] - b[i];
    sum += d * d;
  }
  double mse = sum / a.size();
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

/* ---- memory streams for the call-backs ---- */

std::vector<unsigned char> gOut, gIn;
// 65535 is the largest size a WORD count can express.
unsigned char gOutBuf[65535];
size_t gOutPos, gInPos;

// On entry *count bytes of gOutBuf are ready to be stored; on return the same buffer is offered
// again, whole. An explicit position moves the write point, so bytes already stored can be
// overwritten, and gOut grows only when a write passes its end.
short FAR PASCAL Put(LPBYTE FAR *buffer, DWORD pos, LPWORD count, WORD) {
  if (pos != JEP_POS_CURRENT)
    gOutPos = pos;
  if (*count) {
    if (gOut.size() < gOutPos + *count)
      gOut.resize(gOutPos + *count);
    std::memcpy(gOut.data() + gOutPos, gOutBuf, *count);
    gOutPos += *count;
  }
  *buffer = gOutBuf;
  *count = sizeof gOutBuf;
  return 0;
}

// Hands out a pointer straight into gIn, so gIn must not change while a decode runs. *count comes
// in as the most wanted and goes out as what is left, 0 at the end of the data.
short FAR PASCAL Get(LPBYTE FAR *buffer, DWORD pos, LPWORD count, LPWORD endFlag) {
  if (pos != JEP_POS_CURRENT)
    gInPos = pos;
  size_t n = std::min<size_t>(*count, gIn.size() - gInPos);
  *buffer = gIn.data() + gInPos;
  *count = (WORD)n;
  *endFlag = 0;
  gInPos += n;
  return 0;
}

bool Encode(const Picture &p, std::vector<unsigned char> *jpg) {
  JpegParams b;
  APPJEPSETDEFAULTCOMPRESS(&b);
  b.width = (WORD)p.width;
  b.height = (WORD)p.height;
  b.hSampling[0] = b.vSampling[0] = 2;
  b.quality = 25;
  b.bandWidth = 65535;
  b.bandHeight = 16;
  b.putProc = JepFarRef(Put);
  gOut.clear();
  // Only saves reallocations; Put still grows the vector if the stream is longer.
  gOut.reserve(p.bgr.size() / 4);
  gOutPos = 0;
  if (APPJEPCOMPRESSBUFFINIT(&b))
    return false;
  // Left, top, right and bottom, all inclusive. The first band is set here; afterwards each
  // APPJEPCOMPRESSBUFF call leaves the next one in rect, and a right edge below the left one ends
  // the loop.
  WORD rect[4] = {0, 0, (WORD)(b.bandWidth - 1), (WORD)(b.bandHeight - 1)};
  std::vector<LPBYTE> rows(b.bandHeight);
  for (;;) {
    // The row pointers lead into the picture itself, starting at the band's left column, so no
    // pixels are copied.
    for (int y = rect[1]; y <= rect[3]; y++)
      rows[y - rect[1]] = const_cast<LPBYTE>(p.bgr.data()) + ((size_t)y * p.width + rect[0]) * 3;
    if (APPJEPCOMPRESSBUFF(rows.data(), rect))
      return false;
    if (rect[2] < rect[0])
      break;
  }
  *jpg = gOut;
  return true;
}

bool Decode(const std::vector<unsigned char> &jpg, Picture *p) {
  gIn = jpg;
  gInPos = 0;
  JpegParams b;
  APPJEPSETDEFAULTDECOMPRESS(&b);
  b.bandWidth = 65535;
  b.bandHeight = 16;
  b.getProc = JepFarRef(Get);
  if (APPJEPDECOMPRESSBUFFINIT(&b))
    return false;
  // The size is taken from b only after the init call has succeeded, since it comes from the
  // stream and not from the caller.
  p->width = b.width;
  p->height = b.height;
  p->bgr.resize((size_t)b.width * b.height * 3);
  std::vector<unsigned char> band((size_t)b.bandWidth * b.bandHeight * 3);
  std::vector<LPBYTE> rows(b.bandHeight);
  for (int i = 0; i < b.bandHeight; i++)
    rows[i] = band.data() + (size_t)i * b.bandWidth * 3;
  for (;;) {
    WORD rect[4];
    if (APPJEPDECOMPRESSBUFF(rows.data(), rect))
      return false;
    // Tested before the copy, because an empty rectangle marks the end and carries no pixels.
    if (rect[2] < rect[0])
      break;
    size_t bytes = (size_t)(rect[2] - rect[0] + 1) * 3;
    // Band rows are bandWidth pixels apart and picture rows b.width apart, so each row is copied
    // separately to its own place.
    for (int y = rect[1]; y <= rect[3]; y++)
      std::memcpy(p->bgr.data() + ((size_t)y * b.width + rect[0]) * 3, rows[y - rect[1]], bytes);
  }
  return true;
}

} // namespace

int main(int argc, char **argv) {
  std::string dir = argc > 1 ? argv[1] : ".";
  std::string src = dir + "/photo.ppm", theirs = dir + "/cjpeg.jpg", ours = dir + "/ours.jpg";
  // An existing photo.ppm is reused, so later runs in the same directory measure the same picture.
  if (access(src.c_str(), R_OK) != 0) {
    std::printf("making a 6000 x 4000 photographic picture with ImageMagick...\n");
    if (Run({"convert", "-seed", "11", "-size", "6000x4000", "plasma:fractal", "-blur", "0x2", "-attenuate", "0.4",
             "+noise", "Gaussian", "-depth", "8", src}) != 0) {
      std::printf("ImageMagick (convert) is missing or failed\n");
      return 1;
    }
  }
  Picture pic;
  if (!ReadPpm(src, &pic)) {
    std::printf("cannot read %s\n", src.c_str());
    return 1;
  }
  std::vector<double> encOurs, decOurs, encTheirs, decTheirs;
  std::vector<unsigned char> jpg;
  Picture back;
  // These times cover memory to memory work only, while the tools' times below also include
  // process start and file reading and writing.
  for (int i = 0; i < kRuns; i++) {
    auto t = std::chrono::steady_clock::now();
    if (!Encode(pic, &jpg))
      return std::printf("our encoder failed\n"), 1;
    encOurs.push_back(Seconds(t));
    t = std::chrono::steady_clock::now();
    if (!Decode(jpg, &back))
      return std::printf("our decoder failed\n"), 1;
    decOurs.push_back(Seconds(t));
  }
  // Our last stream goes to disk so that djpeg can decode it too, which checks the encoder apart
  // from our own decoder.
  FILE *f = std::fopen(ours.c_str(), "wb");
  std::fwrite(jpg.data(), 1, jpg.size(), f);
  std::fclose(f);
  for (int i = 0; i < kRuns; i++) {
    auto t = std::chrono::steady_clock::now();
    if (Run({"cjpeg", "-quality", "75", "-sample", "2x2", "-outfile", theirs, src}) != 0)
      return std::printf("cjpeg is missing or failed\n"), 1;
    encTheirs.push_back(Seconds(t));
    t = std::chrono::steady_clock::now();
    if (Run({"djpeg", "-outfile", dir + "/djpeg.ppm", theirs}) != 0)
      return std::printf("djpeg is missing or failed\n"), 1;
    decTheirs.push_back(Seconds(t));
  }
  // A picture that cannot be read stays empty, and Psnr then reports 0 for it.
  Picture ref, cross;
  ReadPpm(dir + "/djpeg.ppm", &ref);
  Run({"djpeg", "-outfile", dir + "/cross.ppm", ours});
  ReadPpm(dir + "/cross.ppm", &cross);
  double eo = Median(encOurs), et = Median(encTheirs), doo = Median(decOurs), dt = Median(decTheirs);
  std::printf("JPEG %d x %d RGB, quality 75, 2x2 sampling, median of %d runs\n", pic.width, pic.height, kRuns);
  std::printf("  encode: ours %.3f s, cjpeg %.3f s, ratio %.2f (target <= 1.50); sizes %zu and %zu bytes\n", eo, et,
              eo / et, jpg.size(), ReadFile(theirs).size());
  std::printf("  decode: ours %.3f s, djpeg %.3f s, ratio %.2f (target <= 1.20)\n", doo, dt, doo / dt);
  std::printf("  PSNR against the source: our file by us %.2f dB, by djpeg %.2f dB; cjpeg's file by djpeg %.2f dB\n",
              Psnr(back.bgr, pic.bgr), Psnr(cross.bgr, pic.bgr), Psnr(ref.bgr, pic.bgr));
  struct rusage self, children;
  getrusage(RUSAGE_SELF, &self);
  // For children, ru_maxrss is the peak of the largest one waited for, not a sum; it includes
  // convert when this run made the picture.
  getrusage(RUSAGE_CHILDREN, &children);
  std::printf("  peak memory: this process %ld MB (picture, copies and streams), largest tool %ld MB\n",
              self.ru_maxrss / 1024, children.ru_maxrss / 1024);
  return 0;
}
