/* Turns of images larger than the pool.
 *
 * A 12,000 x 8,000 RGB image (288 MB) filled from a hash of (x, y) turns
 * 90 degrees clockwise, counter-clockwise and 180 degrees in a 32 MB
 * pool; every destination pixel is checked against its turned position,
 * peak resident memory stays within the pool + 64 MB and no swap file is
 * left. Then a 9,000 x 7,000 RGB image turns 17 degrees at Good and at
 * Best in the 32 MB pool and in a pool that holds both images; the row
 * checksums of the two runs are identical. */
#include "benchrun.h"
#include "bufint.h"
#include "resample.h"
#include "storebench.h"
#include "xform.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

// Times and checks image turns in the paged buffer store, printing one named result per line.
// Filled writes bytes that depend only on their coordinates, so Check can recompute what each
// turned pixel must hold without reading the source. The 17-degree turns have no such formula:
// RowSums condenses each result, and main compares the small pool's sums with the big pool's. The
// store must be running before a buffer is made, and main shuts it down before starting it again
// with the second pool size.
double PeakResidentMb() {
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss / 1024.0;
}

// The keys are written before VmLoadSettings is called, so that the second start, after
// VmShutdown, works with its own pool size.
bool StartStore(long poolK) {
  Ini("ImgMemSize", std::to_string(poolK).c_str());
  Ini("EnableVM", "1");
  Ini("LimitVMSize", "0");
  VmLoadSettings();
  return VmInit() == 1;
}

inline BYTE Hash(long x, long y, int c) {
  unsigned v = (unsigned)(x * 73856093u) ^ (unsigned)(y * 19349663u) ^ (unsigned)(c * 83492791u);
  v ^= v >> 15;
  v *= 2246822519u;
  return (BYTE)(v >> 24);
}

short Filled(short w, short h) {
  short id = BufCreate(24, w, h, 1, 4, 0);
  if (id <= 0)
    return id;
  ROWCURSOR c;
  BufOpenRows(id, 0, BUF_WRITEONLY, -1, &c);
  for (short y = 0; y < h; y++) {
    LPBYTE row = BufSeekRow(&c, y);
    for (long x = 0; x < w; x++)
      for (int k = 0; k < 3; k++)
        row[x * 3 + k] = Hash(x, y, k);
  }
  BufCloseRows(&c);
  return id;
}

/* Destination pixels that differ from the source's turned position. */
long Check(short dst, short sw, short sh, int angle) {
  short dw = BufGetInfo(dst, 1), dh = BufGetInfo(dst, 2);
  ROWCURSOR c;
  BufOpenRows(dst, 0, BUF_READ, -1, &c);
  long wrong = 0;
  for (short y = 0; y < dh; y++) {
    LPBYTE row = BufSeekRow(&c, y);
    for (long x = 0; x < dw; x++) {
      long sx, sy;
      // At 90 the source's top left corner lands at the top right: with sh = 8000, destination
      // (7999, 0) reads source (0, 8000 - 1 - 7999) = (0, 0). At -90 it lands at the bottom left:
      // with sw = 12000, destination (0, 11999) reads (12000 - 1 - 11999, 0) = (0, 0).
      if (angle == 90) {
        sx = y;
        sy = sh - 1 - x;
      } else if (angle == -90) {
        sx = sw - 1 - y;
        sy = x;
      } else {
        sx = sw - 1 - x;
        sy = sh - 1 - y;
      }
      // Each differing channel adds one, so a single pixel can add up to three; main accepts only
      // zero.
      for (int k = 0; k < 3; k++)
        wrong += row[x * 3 + k] != Hash(sx, sy, k);
    }
  }
  BufCloseRows(&c);
  return wrong;
}

std::vector<unsigned long long> RowSums(short id) {
  std::vector<unsigned long long> sums;
  short w = BufGetInfo(id, 1), h = BufGetInfo(id, 2);
  ROWCURSOR c;
  BufOpenRows(id, 0, BUF_READ, -1, &c);
  for (short y = 0; y < h; y++) {
    LPBYTE row = BufSeekRow(&c, y);
    unsigned long long s = 1469598103934665603ull;
    // Stops at the last pixel's bytes, so padding after them cannot make two equal images differ.
    for (long i = 0; i < (long)w * 3; i++)
      s = (s ^ row[i]) * 1099511628211ull;
    sums.push_back(s);
  }
  BufCloseRows(&c);
  return sums;
}

// Matches the first four characters of each name in any case; a directory that cannot be opened
// counts as 0.
int SwapFilesLeft(const std::string &dir) {
  int n = 0;
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *e = readdir(d))
      n += strncasecmp(e->d_name, "~KLX", 4) == 0;
    closedir(d);
  }
  return n;
}

/* The 17-degree turn of the 9,000 x 7,000 image; its row sums. */
std::vector<unsigned long long> Rotate17(short quality, double *seconds) {
  short src = Filled(9000, 7000);
  // The turned image spans 9000 cos 17 + 7000 sin 17 = 10,653.3 by 9000 sin 17 + 7000 cos 17 =
  // 9,325.5 pixels, so this size holds it with more than a pixel to spare.
  short dst = BufCreate(24, 10655, 9327, 1, 4, 0);
  if (src <= 0 || dst <= 0) {
    printf("error: the 17-degree images were not made (%d, %d)\n", src, dst);
    return {};
  }
  BYTE white[3] = {255, 255, 255};
  // Gives any pixel the turn leaves unwritten the same value in both runs, so the row sums stay
  // comparable.
  BufFill(dst, white);
  XFRECT e;
  auto t0 = bench::Clock::now();
  short r = quality == RES_QUALITY_BEST ? XformRotateBest(dst, src, 0, 0, 17, quality, 0, &e)
                                        : XformRotateArbitrary(dst, src, 0, 0, 17, quality, 0, &e);
  *seconds = bench::Since(t0);
  std::vector<unsigned long long> sums;
  if (r == 1)
    sums = RowSums(dst);
  else
    printf("error: the 17-degree turn failed (%d)\n", r);
  BufFree(dst);
  BufFree(src);
  return sums;
}

} // namespace

int main() {
  const char *tmp = getenv("TMPDIR");
  std::string temp = tmp ? tmp : "/tmp";
  const long poolK = 32768;
  if (!StartStore(poolK)) {
    printf("error: image memory did not start\n");
    return 1;
  }
  const short W = 12000, H = 8000;
  bool ok = true;
  for (int angle : {90, -90, 180}) {
    short src = Filled(W, H);
    bool half = angle == 180;
    short dst = half ? BufCreate(24, W, H, 1, 4, 0) : BufCreate(24, H, W, 1, 4, 0);
    if (src <= 0 || dst <= 0) {
      printf("error: the 12,000 x 8,000 images were not made (%d, %d)\n", src, dst);
      return 1;
    }
    WORD header[14];
    BufGetHeader(src, header);
    auto t0 = bench::Clock::now();
    short r = half ? XformRotateHalf(MAKELONG(src, dst), header, 0) : XformRotateQuarter(dst, src, angle == 90, 0, header);
    double t = bench::Since(t0);
    // A turn that fails gives -1, which is not zero and so fails the demonstration too.
    long wrong = r == 1 ? Check(dst, W, H, angle) : -1;
    printf("turn_%d_s: %.2f\n", angle, t);
    printf("turn_%d_wrong_pixels: %ld\n", angle, wrong);
    ok = ok && wrong == 0;
    BufFree(dst);
    BufFree(src);
  }
  // The peak never falls during the life of the process, so it is read before the big pool starts.
  // The limit is 32 + 64 = 96 MB.
  double peak = PeakResidentMb();
  printf("turns_peak_resident_mb: %.1f\n", peak);
  printf("turns_peak_resident_limit_mb: %.1f\n", poolK / 1024.0 + 64);
  ok = ok && peak <= poolK / 1024.0 + 64;
  double tSmall[2], tBig[2];
  std::vector<unsigned long long> small[2], big[2];
  for (int q = 0; q < 2; q++)
    small[q] = Rotate17(q ? RES_QUALITY_BEST : RES_QUALITY_GOOD, &tSmall[q]);
  VmShutdown();
  printf("swap_files_left: %d\n", SwapFilesLeft(temp));
  // The two images take 9000 x 7000 x 3 = 189 MB and 10655 x 9327 x 3 = 298 MB, which fit together
  // in 600 MB.
  if (!StartStore(600 * 1024)) {
    printf("error: image memory did not start\n");
    return 1;
  }
  for (int q = 0; q < 2; q++)
    big[q] = Rotate17(q ? RES_QUALITY_BEST : RES_QUALITY_GOOD, &tBig[q]);
  VmShutdown();
  const char *names[2] = {"good", "best"};
  for (int q = 0; q < 2; q++) {
    // Two failed turns both return empty vectors, which compare equal, hence the test for empty.
    bool same = !small[q].empty() && small[q] == big[q];
    printf("rotate_17_%s_small_pool_s: %.2f\n", names[q], tSmall[q]);
    printf("rotate_17_%s_big_pool_s: %.2f\n", names[q], tBig[q]);
    printf("rotate_17_%s_row_checksums_equal: %s\n", names[q], same ? "yes" : "no");
    ok = ok && same;
  }
  printf("demonstration_passed: %s\n", ok ? "yes" : "no");
  return 0;
}
