/* Times the hot row routines on rows of 16,383 pixels against memcpy of
 * the same number of bytes in the same run, and prints each as a fraction
 * of memcpy's speed (1.0 = as fast as memcpy; above 1 is faster) beside
 * the fraction it is meant to reach, at the vector level this processor
 * runs. */
#include "kmisc.h"
#include "kmrows.h"
#include "rowops.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

const WORD kPixels = 16383;

/* Best time of several rounds, in nanoseconds per call. */
double Time(const std::function<void()> &call) {
  using Clock = std::chrono::steady_clock;
  double best = 1e300;
  for (int round = 0; round < 7; round++) {
    const int calls = 400;
    auto t0 = Clock::now();
    for (int i = 0; i < calls; i++)
      call();
    auto t1 = Clock::now();
    best = std::min(best, std::chrono::duration<double, std::nano>(t1 - t0).count() / calls);
  }
  return best;
}

struct Entry {
  const char *name;
  size_t bytes; /* bytes the routine writes */
  double target; /* the fraction of memcpy it is meant to reach */
  std::function<void()> call;
};

} // namespace

int main() {
  std::vector<BYTE> src(kPixels * 4 * 2), dst(kPixels * 4 * 2), ref(kPixels * 4 * 2);
  for (size_t i = 0; i < src.size(); i++)
    src[i] = (BYTE)(i * 131 + 7);
  std::vector<BYTE> palette(256 * 4);
  for (size_t i = 0; i < palette.size(); i++)
    palette[i] = (BYTE)(i * 3);
  BYTE *d = dst.data();
  const BYTE *s = src.data();
  const BYTE pattern[3] = {1, 2, 3};
  const size_t rgb = (size_t)kPixels * 3;

  std::vector<Entry> entries = {
      {"MemCopyFar (24-bit row)", rgb, 0.8, [&] { MemCopyFar(d, s, (WORD)rgb); }},
      {"KXMISCMEMCOPY (24-bit row)", rgb, 0.8, [&] { KXMISCMEMCOPY(d, s, (WORD)rgb); }},
      {"MemFillFar (24-bit row)", rgb, 0.8, [&] { MemFillFar(d, 0x5A, (WORD)rgb); }},
      {"MemFillWords (8-bit row)", kPixels * 2u, 0.9, [&] { MemFillWords(d, 0x1234, kPixels); }},
      {"KXMISCMEMFILL 3-byte pixels", rgb, 0.8, [&] { KXMISCMEMFILL(d, pattern, 3, kPixels); }},
      {"RowReplicate8 x2", kPixels * 2u, 0.3, [&] { RowReplicate8(d, s, kPixels, 2); }},
      {"RowReplicate8 x3 (gray to RGB)", rgb, 0.3, [&] { RowReplicate8(d, s, kPixels, 3); }},
      {"RowReplicate24 x2", rgb * 2, 0.3, [&] { RowReplicate24(d, s, kPixels, 2); }},
      {"RowPick8 /2", kPixels, 0.3, [&] { RowPick8(d, s, kPixels, 2); }},
      {"RowPick8 /3 (one channel)", kPixels, 0.3, [&] { RowPick8(d, s, kPixels, 3); }},
      {"RowPick24 /2", rgb, 0.3, [&] { RowPick24(d, s, kPixels, 2); }},
      {"RowSwapRb24", rgb, 0.3, [&] { RowSwapRb24(d, s, kPixels, 1); }},
      {"RowIndexToRgb", rgb, 0.15, [&] { RowIndexToRgb(d, palette.data(), s, kPixels); }},
      {"RowRgbToGray", kPixels, 0.15, [&] { RowRgbToGray(d, s, kPixels); }},
      {"KXMISCMEMBITTOBYTE", kPixels, 0.2, [&] { KXMISCMEMBITTOBYTE(d, s, kPixels); }},
      {"RowBitsToBytes (8,191 pixels)", 8191, 0.2, [&] { RowBitsToBytes(d, s, 8191); }},
      {"KXMISCMEMBYTETOBIT", (kPixels + 7) / 8u, 0.2, [&] { KXMISCMEMBYTETOBIT(d, s, kPixels, 127); }},
  };

  static const char *const levels[] = {"plain loops", "SSE2", "AVX2"};
  printf("row kernels: %s\n", levels[KmRowsBestLevel()]);
  printf("%-32s %10s %10s %8s\n", "routine", "ns/row", "memcpy ns", "ratio");
  for (const Entry &e : entries) {
    double ours = Time(e.call);
    double base = Time([&] { memcpy(ref.data(), s, e.bytes); asm volatile("" ::: "memory"); });
    double ratio = base / ours;
    printf("%-32s %10.0f %10.0f %8.2f  (target %.2f: %s)\n", e.name, ours, base, ratio, e.target,
           ratio >= e.target ? "met" : "MISSED");
  }
  return 0;
}
