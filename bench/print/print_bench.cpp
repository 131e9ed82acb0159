/* The program's halftone screen at full size: HtScreenGray of a 6,000 x
 * 4,000 gray image to 12,000 x 8,000 one bit (Round, 133 lines per inch,
 * 45 degrees, 2,400 dpi), in core (a 512 MB pool) and, run again as a
 * child with a 32 MB pool, out of core; beside Ghostscript rendering the
 * same image through the same setscreen to pbmraw at that size (best of
 * three). Prints `name: value` lines: screen_in_core_ms,
 * screen_in_core_mpix_s, ghostscript_ms, screen_vs_ghostscript (target at
 * most 3), screen_large_pool_peak_resident_mb; from the child
 * screen_small_pool_ms, screen_small_pool_mpix_s, screen_pool_mb and
 * screen_peak_resident_mb (target at most the pool plus 48); then
 * small_pool_vs_in_core (target at most 1.5). */
#include "benchrun.h"
#include "storebench.h"

#include "doc.h"
#include "halftone.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kW = 6000, kH = 4000, kOutW = 12000, kOutH = 8000, kRes = 2400;
constexpr short kFreq = 1330, kAngle = 450;
constexpr long kPoolMb = 512, kSmallPoolMb = 32;

double Ms(bench::Clock::time_point start) { return bench::Since(start) * 1000.0; }

int Fail(const char *what) {
  fprintf(stderr, "print_bench: %s\n", what);
  return 1;
}

/* A photograph-like gray: a diagonal ramp with soft waves. */
BYTE Value(int x, int y) {
  int v = (x * 255 / kW + y * 255 / kH) / 2 + ((x / 37 + y / 53) % 9) * 4 - 16;
  return (BYTE)(v < 0 ? 0 : v > 255 ? 255 : v);
}

short MakePicture(void) {
  short buffer = BufCreate(8, kW, kH, 1, 4, 0);
  ROWCURSOR c;
  if (buffer <= 0 || BufOpenRows(buffer, 0, BUF_WRITEONLY, -1, &c) != 1)
    return 0;
  for (int y = 0; y < kH; y++) {
    LPBYTE row = BufNextRow(&c);
    for (int x = 0; row && x < kW; x++)
      row[x] = Value(x, y);
  }
  BufCloseRows(&c);
  return DocCreate(buffer, 1200.0f, 1200.0f, 0, DOC_GRAY);
}

bool Start(long poolMb) {
  Ini("ImgMemSize", std::to_string(poolMb * 1024).c_str());
  Ini("EnableVM", "1");
  Ini("LimitVMSize", "0");
  return VmInit() == 1 && DocInitTable() == 1;
}

/* One screen of the whole picture; its milliseconds, -1 on failure. */
double Screen(short doc) {
  auto start = bench::Clock::now();
  short bw = HtScreenGray(doc, kOutW, kOutH, kRes, kFreq, kAngle, PRINT_SHAPE_ROUND, 0, 0);
  double ms = Ms(start);
  if (bw <= 0) {
    printf("screen_result: %d\n", bw);
    return -1;
  }
  DocClose(bw);
  return ms;
}

double Ghostscript(void) {
  const std::string raw = "/tmp/print_bench_" + std::to_string(getpid()) + ".raw", ps = raw + ".ps",
                    out = raw + ".pbm";
  FILE *f = fopen(raw.c_str(), "wb");
  if (!f)
    return -1;
  std::vector<BYTE> row(kW);
  for (int y = 0; y < kH; y++) {
    for (int x = 0; x < kW; x++)
      row[(size_t)x] = Value(x, y);
    fwrite(row.data(), 1, row.size(), f);
  }
  fclose(f);
  /* 12,000 x 8,000 device pixels at 2,400 dpi are 360 x 240 points. */
  f = fopen(ps.c_str(), "w");
  if (!f)
    return -1;
  fprintf(f,
          "%%!PS\n<< /PageSize [360 240] >> setpagedevice\n"
          "133 45 {dup mul exch dup mul add 1 exch sub} setscreen {} settransfer\n"
          "360 240 scale\n%d %d 8 [%d 0 0 -%d 0 %d] (%s) (r) file image\nshowpage\n",
          kW, kH, kW, kH, kH, raw.c_str());
  fclose(f);
  double s = bench::BestOf({"gs", "-q", "-dSAFER", "--permit-file-read=" + raw, "-dNOPAUSE", "-dBATCH",
                            "-sDEVICE=pbmraw", "-r2400", "-g12000x8000", "-sOutputFile=" + out, ps},
                           3);
  unlink(raw.c_str());
  unlink(ps.c_str());
  unlink(out.c_str());
  return s < 0 ? -1 : s * 1000.0;
}

int SmallPool(const char *msFile) {
  if (!Start(kSmallPoolMb))
    return Fail("no start");
  short doc = MakePicture();
  if (doc <= 0)
    return Fail("no picture");
  double ms = Screen(doc);
  if (ms < 0)
    return Fail("the screen failed with the small pool");
  printf("screen_small_pool_ms: %.1f\nscreen_small_pool_mpix_s: %.1f\n", ms, (double)kOutW * kOutH / 1e3 / ms);
  printf("screen_pool_mb: %ld\nscreen_peak_resident_mb: %.1f (target <= %ld)\n", kSmallPoolMb, bench::PeakResidentMb(),
         kSmallPoolMb + 48);
  if (FILE *f = fopen(msFile, "w")) {
    fprintf(f, "%.3f\n", ms);
    fclose(f);
  }
  return 0;
}

/* This program again with the small pool, its lines among these; the
 * child's milliseconds, which it leaves in a file. */
double RunSmallPool(const char *self) {
  fflush(stdout);
  std::string file = "/tmp/print_bench_" + std::to_string(getpid()) + ".ms";
  char arg[] = "--small-pool";
  char *argv[] = {const_cast<char *>(self), arg, const_cast<char *>(file.c_str()), nullptr};
  pid_t pid;
  int status = 0;
  double ms = -1;
  if (posix_spawn(&pid, self, nullptr, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) < 0 ||
      !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    printf("screen_small_pool_result: failed\n");
  else if (FILE *f = fopen(file.c_str(), "r")) {
    if (fscanf(f, "%lf", &ms) != 1)
      ms = -1;
    fclose(f);
  }
  unlink(file.c_str());
  return ms;
}

} // namespace

int main(int argc, char **argv) {
  setenv("LUMIVEX_DISPLAY", "headless", 1);
  if (argc > 2 && std::string(argv[1]) == "--small-pool")
    return SmallPool(argv[2]);
  if (!Start(kPoolMb))
    return Fail("no start");
  short doc = MakePicture();
  if (doc <= 0)
    return Fail("no picture");
  /* Once untimed, so that the timed runs find the pool's blocks made. */
  Screen(doc);
  std::vector<double> runs;
  for (int i = 0; i < 3; i++)
    runs.push_back(Screen(doc));
  double ms = *std::min_element(runs.begin(), runs.end());
  if (ms < 0)
    return Fail("the screen failed");
  printf("screen_in_core_ms: %.1f\nscreen_in_core_mpix_s: %.1f\n", ms, (double)kOutW * kOutH / 1e3 / ms);
  printf("screen_large_pool_mb: %ld\nscreen_large_pool_peak_resident_mb: %.1f\n", kPoolMb, bench::PeakResidentMb());
  double gs = Ghostscript();
  if (gs > 0)
    printf("ghostscript_ms: %.1f\nscreen_vs_ghostscript: %.2f (target <= 3)\n", gs, ms / gs);
  else
    printf("ghostscript_result: failed (is gs installed?)\n");
  double small = RunSmallPool(argv[0]);
  if (small > 0)
    printf("small_pool_vs_in_core: %.2f (target <= 1.5)\n", small / ms);
  DocClose(doc);
  return 0;
}
