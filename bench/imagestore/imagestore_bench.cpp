/* The paged image store against plain files and memcpy, in one run.
 *
 * Out of core: a 4,000 x 30,000 RGB buffer (360 MB, 6,000 strips) through a
 * 16 MB pool: every row filled, every row read back with a checksum, then a
 * copy-on-write duplicate with one pixel written in it. The same bytes are
 * written and read as a plain file in the same swap directory for
 * comparison. Targets: peak resident memory at most the pool + 32 MB, the
 * fill-and-read pass within 1.5 x the plain file's time, one strip copied
 * by the duplicate.
 *
 * In core: a 4,000 x 3,000 RGB buffer in a pool that holds it, every row
 * written and read, as a fraction of memcpy's speed on the same bytes.
 * Target: at least 0.5. */
#include "bufstore.h"
#include "storebench.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

double PeakResidentMb() {
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss / 1024.0;
}

/* Fills every row with a byte of its row number; answers the seconds. */
double FillRows(short id, short height, short *errorRow) {
  ROWCURSOR c;
  auto t0 = Clock::now();
  *errorRow = -1;
  if (BufOpenRows(id, 0, BUF_WRITEONLY, -1, &c) != 1) {
    *errorRow = 0;
    return 0;
  }
  for (short y = 0; y < height; y++) {
    LPBYTE row = BufNextRow(&c);
    if (!row) {
      *errorRow = y;
      break;
    }
    memset(row, (BYTE)(y * 7), c.stride);
  }
  BufCloseRows(&c);
  return Seconds(t0);
}

/* Reads every row into a checksum. */
double ReadRows(short id, short height, unsigned long long *sum) {
  ROWCURSOR c;
  auto t0 = Clock::now();
  *sum = 0;
  if (BufOpenRows(id, 0, BUF_READ, -1, &c) != 1)
    return 0;
  for (short y = 0; y < height; y++) {
    const BYTE *row = BufNextRow(&c);
    if (!row)
      break;
    *sum += Sum(row, c.stride);
  }
  BufCloseRows(&c);
  return Seconds(t0);
}

/* Writes and reads the same rows as a plain file beside the swap files,
 * making and summing them as the store's passes do. */
double PlainFile(const char *dir, long long bytes, WORD rowBytes, WORD rowsPerChunk) {
  char path[260];
  wsprintf(path, "%s\\LVBENCH.RAW", dir);
  WORD chunk = (WORD)(rowBytes * rowsPerChunk);
  std::vector<BYTE> buf(chunk);
  auto t0 = Clock::now();
  HFILE f = _lcreat(path, 0);
  long y = 0;
  for (long long done = 0; done < bytes; done += chunk) {
    for (WORD r = 0; r < rowsPerChunk; r++, y++)
      memset(buf.data() + (size_t)r * rowBytes, (BYTE)(y * 7), rowBytes);
    _hwrite(f, buf.data(), chunk);
  }
  _llseek(f, 0, 0);
  unsigned long long s = 0;
  for (long long done = 0; done < bytes; done += chunk) {
    _hread(f, buf.data(), chunk);
    s += Sum(buf.data(), chunk);
  }
  _lclose(f);
  double t = Seconds(t0);
  OFSTRUCT of;
  OpenFile(path, &of, OF_DELETE);
  return s ? t : t; /* the sum keeps the read loop */
}

} // namespace

int main() {
  Ini("ImgMemSize", "16384");
  Ini("EnableVM", "1");
  Ini("LimitVMSize", "0");
  if (VmInit() != 1) {
    printf("error: image memory did not start\n");
    return 1;
  }

  /* Out of core. */
  const short w = 4000, h = 30000;
  short id = BufCreate(24, w, h, 1, 4, 0);
  if (id <= 0) {
    printf("error: out-of-core buffer not made (%d)\n", id);
    return 1;
  }
  short bad;
  double fill = FillRows(id, h, &bad);
  unsigned long long sum;
  double read = ReadRows(id, h, &sum);
  unsigned long long want = 0;
  for (long y = 0; y < h; y++)
    want += (unsigned long long)(BYTE)(y * 7) * 12000;
  long copiesBefore = VmStats.sharedCopies;
  short dup = BufDuplicate(id, 0);
  LPBYTE p = BufLockStrip(dup, 3000, BUF_READWRITE);
  if (!BufLockError(p)) {
    p[0] ^= 0xFF;
    BufUnlockStrip(dup, 3000);
  }
  long copies = VmStats.sharedCopies - copiesBefore;
  char swapPath[128], dir[128];
  BufGetSwapPath(id, swapPath);
  lstrcpy(dir, swapPath);
  *strrchr(dir, '\\') = '\0';
  long long bytes = (long long)w * 3 * h;
  double plain = PlainFile(dir, bytes, 12000, 5);
  printf("ooc_fill_rows_per_s: %.0f\n", h / fill);
  printf("ooc_read_rows_per_s: %.0f\n", h / read);
  printf("ooc_checksum_ok: %d\n", sum == want && bad < 0 ? 1 : 0);
  printf("ooc_bytes_swapped: %lld\n", VmStats.bytesOut + VmStats.bytesIn);
  printf("ooc_fill_read_s: %.3f\n", fill + read);
  printf("ooc_plain_file_s: %.3f\n", plain);
  printf("ooc_vs_plain_file: %.2f (target <= 1.5)\n", (fill + read) / plain);
  printf("ooc_duplicate_strips_copied: %ld (target 1)\n", copies);
  printf("ooc_peak_resident_mb: %.1f (target <= %.0f)\n", PeakResidentMb(), 16.0 + 32.0);
  BufFree(dup);
  BufFree(id);

  /* In core. */
  VmResizePoolKb(48 * 1024, FALSE);
  const short ih = 3000;
  id = BufCreate(24, w, ih, 1, 4, 0);
  std::vector<BYTE> src(12000, 0x33), dst(12000);
  std::vector<BYTE> flatA((size_t)12000 * ih, 1), flatB((size_t)12000 * ih);
  double best = 1e9, bestCopy = 1e9;
  for (int round = 0; round < 5; round++) {
    ROWCURSOR c;
    auto t0 = Clock::now();
    BufOpenRows(id, 0, BUF_WRITEONLY, -1, &c);
    for (short y = 0; y < ih; y++)
      memcpy(BufNextRow(&c), src.data(), 12000);
    BufCloseRows(&c);
    BufOpenRows(id, 0, BUF_READ, -1, &c);
    for (short y = 0; y < ih; y++)
      memcpy(dst.data(), BufNextRow(&c), 12000);
    BufCloseRows(&c);
    double t = Seconds(t0);
    best = t < best ? t : best;
    t0 = Clock::now();
    memcpy(flatB.data(), flatA.data(), flatA.size());
    memcpy(flatA.data(), flatB.data(), flatA.size());
    t = Seconds(t0);
    bestCopy = t < bestCopy ? t : bestCopy;
  }
  double rate = 2.0 * 12000 * ih / best;
  printf("incore_bytes_per_s: %.0f\n", rate);
  printf("incore_vs_memcpy: %.2f (target >= 0.5)\n", bestCopy / best);
  printf("incore_check: %d\n", dst[0] == 0x33 && flatA[5] == 1 ? 1 : 0);
  BufFree(id);
  VmShutdown();
  return 0;
}
