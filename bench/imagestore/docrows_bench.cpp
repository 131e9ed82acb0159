/* Reading a document as the user sees it against reading its image, in
 * one run: a 4,000 x 3,000 RGB document, every row summed, through the
 * composite row reader (DocRowsNext) and through a plain row cursor.
 * Without a floating image the reader hands out the image's own rows
 * (target: at most 1.1 x the cursor's time); with a floating image over a
 * quarter of the image (an ellipse of 2,000 x 1,500 in its middle) every
 * row is a private copy and the covered rows are composited (target: at
 * most 3 x). */
#include "bufstore.h"
#include "doc.h"
#include "docrows.h"
#include "storebench.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

constexpr short kWidth = 4000, kHeight = 3000;
constexpr int kRuns = 7;

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

short Filled(short bits, short w, short h, BYTE (*value)(int x, int y, int w, int h)) {
  short id = BufCreate(bits, w, h, 1, 4, 0);
  ROWCURSOR c;
  if (id < 0 || BufOpenRows(id, 0, BUF_WRITEONLY, -1, &c) != 1)
    return -1;
  const int n = bits / 8;
  for (short y = 0; y < h; y++) {
    LPBYTE row = BufNextRow(&c);
    for (int x = 0; x < w * n; x++)
      row[x] = value(x / n, y, w, h);
  }
  BufCloseRows(&c);
  return id;
}

BYTE Pattern(int x, int y, int, int) { return (BYTE)(x * 7 + y * 13); }
BYTE Other(int x, int y, int, int) { return (BYTE)(x * 3 + y * 5 + 1); }
BYTE Ellipse(int x, int y, int w, int h) {
  double dx = (x + 0.5) / w * 2 - 1, dy = (y + 0.5) / h * 2 - 1;
  return dx * dx + dy * dy <= 1.0 ? 255 : 0;
}

/* One pass over every row through a plain cursor; its seconds. */
double CursorPass(short image, unsigned long long *sum) {
  auto t0 = Clock::now();
  ROWCURSOR c;
  BufOpenRows(image, 0, BUF_READ, -1, &c);
  unsigned long long s = 0;
  for (short y = 0; y < kHeight; y++)
    s += Sum(BufNextRow(&c), (size_t)kWidth * 3);
  BufCloseRows(&c);
  *sum = s;
  return Seconds(t0);
}

/* One pass through the composite row reader. */
double ReaderPass(short doc, unsigned long long *sum) {
  auto t0 = Clock::now();
  DOCROWREADER r;
  DocRowsOpen(doc, 0, 0, kWidth, FALSE, BUF_READ, &r);
  unsigned long long s = 0;
  for (short y = 0; y < kHeight; y++)
    s += Sum(DocRowsNext(&r, FALSE), (size_t)kWidth * 3);
  DocRowsClose(&r);
  *sum = s;
  return Seconds(t0);
}

/* The best of several passes of each, taken in turns so that both see
 * the same machine. */
void Compare(short image, short doc, double *plain, double *reader, unsigned long long *plainSum,
             unsigned long long *readerSum) {
  *plain = *reader = 1e9;
  for (int run = 0; run < kRuns; run++) {
    double a = CursorPass(image, plainSum), b = ReaderPass(doc, readerSum);
    *plain = a < *plain ? a : *plain;
    *reader = b < *reader ? b : *reader;
  }
}

} // namespace

int main() {
  Ini("ImgMemSize", "131072");
  Ini("EnableVM", "1");
  if (VmInit() != 1 || DocInitTable() != 1) {
    printf("error: image memory or the document table did not start\n");
    return 1;
  }
  short image = Filled(24, kWidth, kHeight, Pattern);
  short doc = image > 0 ? DocCreate(image, 72.0f, 72.0f, 0, DOC_RGB) : -1;
  if (doc <= 0) {
    printf("error: document not made\n");
    return 1;
  }
  unsigned long long plainSum, readerSum;
  double plain, reader;
  Compare(image, doc, &plain, &reader, &plainSum, &readerSum);
  printf("docrows_cursor_rows_per_s: %.0f\n", kHeight / plain);
  printf("docrows_reader_rows_per_s: %.0f\n", kHeight / reader);
  printf("docrows_same_rows: %d\n", plainSum == readerSum ? 1 : 0);
  printf("docrows_vs_cursor: %.2f (target <= 1.1)\n", reader / plain);

  const short fw = kWidth / 2, fh = kHeight / 2;
  short floating = Filled(24, fw, fh, Other), mask = Filled(8, fw, fh, Ellipse);
  LPDOCRECORD d = DocLock(doc);
  d->floating = floating, d->mask = mask, d->selKind = 2;
  d->selX = kWidth / 4, d->selY = kHeight / 4, d->selWidth = fw, d->selHeight = fh;
  DocUnlock(doc);
  Compare(image, doc, &plain, &reader, &plainSum, &readerSum);
  printf("docrows_floating_rows_per_s: %.0f\n", kHeight / reader);
  printf("docrows_floating_changes_rows: %d\n", plainSum != readerSum ? 1 : 0);
  printf("docrows_floating_vs_cursor: %.2f (target <= 3)\n", reader / plain);
  VmShutdown();
  return 0;
}
