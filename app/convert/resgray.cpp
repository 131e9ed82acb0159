/* The grayscale resampler of the print path and Black & White to
 * grayscale by cells. The resampler keeps the three bilinear differences
 * of each source column as signed bytes (halved and quartered), computed
 * once per source row pair and reused for every destination row of the
 * pair; the shifts by 15 and 14 restore their scale. */
#include "resample.h"

#include "bufstore.h"
#include "doc.h"
#include "docrows.h"
#include "progress.h"
#include "rowops.h"

namespace {

// Makes grayscale images in two ways: bilinear resampling of a gray source, and counting the set
// pixels in square cells of a black and white one. The resampler works from a cached upper row and
// three difference tables held in this scratch memory, filled in the first destination row of each
// source row pair. The cell path turns counts into gray through a ramp, and may hand its result to
// the resampler to reach the final size. Each path creates its own result document and closes it
// again on failure or cancel.
struct GrayScratch {
  HGLOBAL block[4];
  LPBYTE cache;
  signed char *dx, *dy, *dxy;
};

bool AllocScratch(GrayScratch &s, short width) {
  // Rounds up to an even size with at least one spare byte: widths 1000 and 1001 both give 1002.
  DWORD r = ((DWORD)width + 2) & ~1UL;
  // Cleared before anything is allocated, so FreeScratch can follow a failure at any point and
  // release just what was obtained.
  s = {};
  if (4 * (r + 1) <= 65536) {
    s.block[0] = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4 * r);
    if (!s.block[0])
      return false;
    LPBYTE p = static_cast<LPBYTE>(GlobalLock(s.block[0]));
    s.cache = p;
    s.dx = reinterpret_cast<signed char *>(p + r);
    s.dy = reinterpret_cast<signed char *>(p + 2 * r);
    s.dxy = reinterpret_cast<signed char *>(p + 3 * r);
    return true;
  }
  LPBYTE p[4];
  for (int i = 0; i < 4; i++) {
    s.block[i] = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, r + 4);
    if (!s.block[i])
      return false;
    p[i] = static_cast<LPBYTE>(GlobalLock(s.block[i]));
  }
  s.cache = p[0];
  s.dx = reinterpret_cast<signed char *>(p[1]);
  s.dy = reinterpret_cast<signed char *>(p[2]);
  s.dxy = reinterpret_cast<signed char *>(p[3]);
  return true;
}

void FreeScratch(GrayScratch &s) {
  for (HGLOBAL h : s.block)
    if (h) {
      GlobalUnlock(h);
      GlobalFree(h);
    }
  s = {};
}

// Failure shows as a null pointer in *p; the memory comes back zeroed and locked, and FreeLocked
// undoes both steps.
HGLOBAL AllocLocked(DWORD bytes, LPBYTE *p) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  *p = h ? static_cast<LPBYTE>(GlobalLock(h)) : nullptr;
  return h;
}

void FreeLocked(HGLOBAL h) {
  if (h) {
    GlobalUnlock(h);
    GlobalFree(h);
  }
}

/* The rows of a new gray document, or -3 when one cannot be fetched. */
short GrayRows(short source, short result, short W, short H, const WORD *xi, const WORD *xf, const WORD *yi,
               const WORD *yf, GrayScratch &s) {
  ROWCURSOR in, out;
  short r = BufOpenRows(source, 0, BUF_READ, -1, &in);
  if (r < 0)
    return r;
  r = BufOpenRows(result, 0, BUF_WRITEONLY, -1, &out);
  if (r < 0) {
    BufCloseRows(&in);
    return r;
  }
  short dw = BufGetInfo(result, 1), dh = BufGetInfo(result, 2);
  long prevY = -1;
  LPBYTE lower = nullptr;
  r = RES_OK;
  for (short row = 0; row < dh && r == RES_OK; row++) {
    WORD y = yi[row];
    long fy = yf[row];
    bool newPair = y != prevY;
    if (newPair) {
      LPBYTE upper = BufSeekRow(&in, (short)y);
      if (!upper) {
        r = RES_ERR_READ;
        break;
      }
      // The upper row is copied because the same cursor is about to move on to the row below.
      MemCopyFar(s.cache, upper, (WORD)W);
      // The last source row has nothing below it and stands in for its own lower row, which makes
      // dy and dxy zero.
      lower = s.cache;
      if (y < H - 1) {
        lower = BufSeekRow(&in, (short)(y + 1));
        if (!lower) {
          r = RES_ERR_READ;
          break;
        }
      }
      prevY = y;
    }
    LPBYTE dst = BufSeekRow(&out, row);
    if (!dst) {
      r = RES_ERR_READ;
      break;
    }
    long prevX = -1;
    for (short c = 0; c < dw; c++) {
      WORD x = xi[c];
      long fx = xf[c];
      int base = s.cache[x];
      // Every row of a pair visits the same columns, so the first row fills all the entries the
      // others read. Repeated columns are skipped when enlarging.
      if (newPair && x != prevX) {
        int l = lower[x];
        // Halving fits the range -255 to 255 into a signed byte, -128 to 127; the cross term spans
        // -510 to 510 and is quartered.
        s.dy[x] = (signed char)((l - base) >> 1);
        if (x < W - 1) {
          int rt = s.cache[x + 1], lr = lower[x + 1];
          s.dx[x] = (signed char)((rt - base) >> 1);
          s.dxy[x] = (signed char)((base + lr - rt - l) >> 2);
        } else {
          s.dx[x] = s.dxy[x] = 0;
        }
      }
      prevX = x;
      // From 100 to 200 dx is 50, and at fraction 0x8000 the step is (50 * 32768) >> 15 = 50,
      // giving 150. The product of two 16-bit fractions needs the unsigned type to fit.
      long v = base + (((long)s.dxy[x] * (long)(((DWORD)fx * (DWORD)fy) >> 16)) >> 14) +
               (((long)s.dy[x] * fy) >> 15) + (((long)s.dx[x] * fx) >> 15);
      // The rounded differences can overshoot: from 1 to 0 dx is -1, and at fraction 0xFFFF the
      // shift yields -2, so the sum is -1.
      dst[c] = (BYTE)(v < 0 ? 0 : v > 255 ? 255 : v);
    }
    if (ProgressStep(row))
      r = RES_CANCELLED;
  }
  BufCloseRows(&out);
  BufCloseRows(&in);
  return r;
}

} // namespace

short ResampleGrayToSize(short doc, short width, short height, DWORD resolution) {
  WORKCOPY work;
  short source = 0;
  // From here on each exit has to pass through DocWorkEnd.
  short r = DocWorkBegin(&work, doc, -1, &source);
  if (r < 0)
    return r;
  short W = BufGetInfo(source, 1), H = BufGetInfo(source, 2);
  short result = DocCreateWithBuffer(8, width, height, 1, 4, 0, (float)HIWORD(resolution),
                                     (float)LOWORD(resolution), 0, DOC_GRAY);
  if (result < 0) {
    DocWorkEnd(&work);
    return result;
  }
  short image = DocGetAttr(result, 16);
  GrayScratch s;
  // Null from the start, because ResampleFreeMaps below runs even when the scratch memory fails
  // and no maps were built.
  WORD *xi = nullptr, *xf = nullptr, *yi = nullptr, *yf = nullptr;
  bool meter = false;
  if (!AllocScratch(s, W)) {
    r = RES_ERR_NOMEM;
  } else {
    r = ResampleBuildMaps(source, image, 0, &xi, &xf, &yi, &yf);
  }
  if (r == RES_OK) {
    ProgressBegin(MAKEINTRESOURCE(1007), height, TRUE);
    meter = true;
    r = GrayRows(source, image, W, H, xi, xf, yi, yf, s);
  }
  if (meter)
    ProgressEnd(TRUE);
  ResampleFreeMaps(xi, xf, yi, yf);
  FreeScratch(s);
  DocWorkEnd(&work);
  if (r != RES_OK) {
    DocClose(result);
    return r;
  }
  WORD tag = 1;
  BufTag(image, 1, &tag);
  return result;
}

// Spreads 0 to 255 evenly over the entries in integer steps, carrying the remainder in acc, which
// starts at half for rounding. Five entries give step 63 and remainder 3, and so 0, 64, 128, 191,
// 255. A single entry becomes 0, and a count of zero or less writes nothing.
void ConvBuildCountRamp(LPBYTE table, short entries) {
  short n = (short)(entries - 1);
  if (n < 1) {
    if (entries > 0)
      table[0] = 0;
    return;
  }
  short step = (short)(255 / n), rest = (short)(255 % n);
  short value = 0, acc = (short)(n / 2);
  for (short i = 0; i <= n; i++) {
    table[i] = (BYTE)value;
    value = (short)(value + step);
    acc = (short)(acc + rest);
    if (acc >= n) {
      acc = (short)(acc - n);
      value++;
    }
  }
}

// Each output pixel is the share of nonzero pixels in one cell, none giving 0 and all giving 255.
// It steps the meter but does not start it; ConvBwToGrayCells does that around the call.
short ConvBwCellAverage(short doc, short cell) {
  WORKCOPY work;
  short source = 0;
  short r = DocWorkBegin(&work, doc, -1, &source);
  if (r < 0)
    return r;
  short W = BufGetInfo(source, 1), H = BufGetInfo(source, 2);
  // Whole cells only: leftover columns and rows at the right and bottom are ignored. A cell of
  // zero or less ends up as too small instead of dividing.
  short w = cell > 0 ? (short)(W / cell) : 0, h = cell > 0 ? (short)(H / cell) : 0;
  if (w == 0 || h == 0) {
    DocWorkEnd(&work);
    return RES_ERR_TOOSMALL;
  }
  float xres = 1, yres = 1;
  if (LPDOCRECORD d = DocLock(doc)) {
    xres = d->xRes / cell;
    yres = d->yRes / cell;
    DocUnlock(doc);
  }
  short result = DocCreateWithBuffer(8, w, h, 1, 4, 0, xres == 0 ? 1 : xres, yres == 0 ? 1 : yres, 0, DOC_GRAY);
  if (result < 0) {
    DocWorkEnd(&work);
    return result;
  }
  short image = DocGetAttr(result, 16);
  LPBYTE ramp = nullptr, accBytes = nullptr;
  HGLOBAL h1 = 0, h2 = 0;
  // A cell holds 0 to cell * cell set pixels, hence one ramp entry more than its area; a 2 x 2
  // cell has 5.
  DWORD rampBytes = (DWORD)cell * cell + 1, accSize = 2 * ((DWORD)w + 2);
  if (rampBytes + accSize < 32768) {
    h1 = AllocLocked(rampBytes + accSize, &ramp);
    accBytes = ramp ? ramp + rampBytes : nullptr;
  } else {
    h1 = AllocLocked(rampBytes + 4, &ramp);
    h2 = AllocLocked(accSize, &accBytes);
  }
  ROWCURSOR in, out;
  bool inOpen = false, outOpen = false;
  r = ramp && accBytes ? RES_OK : RES_ERR_NOMEM;
  if (r == RES_OK) {
    ConvBuildCountRamp(ramp, (short)rampBytes);
    r = BufOpenRows(source, 0, BUF_READ | BUF_ROWS_WIDEN, -1, &in);
    inOpen = r >= 0;
  }
  if (r >= 0) {
    r = BufOpenRows(image, 0, BUF_WRITEONLY, -1, &out);
    outOpen = r >= 0;
  }
  WORD *acc = reinterpret_cast<WORD *>(accBytes);
  for (short row = 0; r >= 0 && row < h; row++) {
    // The counters span all source rows of one cell row, so they are reset only here.
    MemFillWords(acc, 0, (WORD)w);
    for (short k = 0; k < cell && r >= 0; k++) {
      LPBYTE src = BufSeekRow(&in, (short)(row * cell + k));
      if (!src) {
        r = RES_ERR_READ;
        break;
      }
      for (short c = 0; c < w; c++) {
        const BYTE *p = src + (long)c * cell;
        WORD n = 0;
        for (short j = 0; j < cell; j++)
          n = (WORD)(n + (p[j] != 0));
        acc[c] = (WORD)(acc[c] + n);
      }
    }
    if (r < 0)
      break;
    LPBYTE dst = BufSeekRow(&out, row);
    if (!dst) {
      r = RES_ERR_READ;
      break;
    }
    for (short c = 0; c < w; c++)
      dst[c] = ramp[acc[c]];
    if (ProgressStep(row))
      r = RES_CANCELLED;
  }
  if (outOpen)
    BufCloseRows(&out);
  if (inOpen)
    BufCloseRows(&in);
  FreeLocked(h1);
  FreeLocked(h2);
  DocWorkEnd(&work);
  if (r < 0) {
    DocClose(result);
    return r;
  }
  WORD tag = 1;
  BufTag(image, 1, &tag);
  return result;
}

short ConvBwToGrayCells(short doc, DWORD cellAndScale) {
  short c = (short)HIWORD(cellAndScale), s = (short)LOWORD(cellAndScale);
  short image = DocGetAttr(doc, 16);
  short W = BufGetInfo(image, 1), H = BufGetInfo(image, 2);
  if (c < 1 || s < 1 || W < 1 || H < 1)
    return RES_ERR_INVALID;
  // Cells no larger than the scale-down factor need one pass, averaging by the factor itself.
  // Otherwise the image is averaged by the larger cell and then enlarged: width 1200 with cell 8
  // and factor 2 becomes 150, then 600.
  if (s >= c) {
    LONG total = H / s;
    ProgressBegin(MAKEINTRESOURCE(1007), total < 1 ? 1 : total, TRUE);
    short r = ConvBwCellAverage(doc, s);
    ProgressEnd(TRUE);
    return r;
  }
  short w = (short)(W / s), h = (short)(H / s);
  if (w == 0 || h == 0)
    return RES_ERR_TOOSMALL;
  long xres = 1, yres = 1;
  if (LPDOCRECORD d = DocLock(doc)) {
    xres = (long)d->xRes / s;
    yres = (long)d->yRes / s;
    DocUnlock(doc);
  }
  LONG second = H / c;
  // The total adds the rows of both passes, the averaging counted as at least one.
  ProgressBegin(MAKEINTRESOURCE(1007), h + (second < 1 ? 1 : second), TRUE);
  short r = ConvBwCellAverage(doc, c);
  if (r > 0) {
    short mid = r;
    // The y resolution goes in the low word and x in the high word, each at least 1. The
    // intermediate document is closed whether or not this succeeds.
    r = ResampleGrayToSize(mid, w, h, MAKELONG(yres < 1 ? 1 : yres, xres < 1 ? 1 : xres));
    DocClose(mid);
  }
  ProgressEnd(TRUE);
  return r;
}
