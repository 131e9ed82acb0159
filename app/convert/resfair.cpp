/* The Fair resize engine: each destination pixel copies the source pixel
 * nearest its map position (a fraction of one half rounds up). It serves
 * every image type; Black & White rows come widened to bytes. */
#include "resample.h"

#include "edit.h"
#include "bufstore.h"
#include "standins.h"

#include <cstring>
#include <vector>

// Resizes by copying whole pixels, so no new values arise in the image or its mask. Column choices
// are worked out once and reused for every row, while the row choice is made inside the loop. The
// mask follows the same choices, but does not hold back any pixel: image bytes are written even
// where it is 0.
short ResampleFair(short source, short dest, short sourceMask, DWORD typeAndMask) {
  short type = (short)LOWORD(typeAndMask), destMask = (short)HIWORD(typeAndMask);
  short B = ResamplePixelBytes(type);
  WORD *xi, *xf, *yi, *yf;
  short r = ResampleBuildMaps(source, dest, 0, &xi, &xf, &yi, &yf);
  if (r != RES_OK)
    return r;
  if (sourceMask > 0 && destMask > 0 && BufCopyIfUniform(destMask, sourceMask) > 0)
    sourceMask = 0;
  bool masked = sourceMask > 0 && destMask > 0;
  short sw = BufGetInfo(source, 1), sh = BufGetInfo(source, 2);
  short dw = BufGetInfo(dest, 1), dh = BufGetInfo(dest, 2);
  ROWCURSOR out, in, mIn, mOut;
  // One flag per cursor, so a failure half way closes just those that opened.
  bool open[4] = {};
  r = EditOpenViewRows(dest, 0, BUF_WRITEONLY, &out, 0);
  open[0] = r >= 0;
  if (r >= 0) {
    r = EditOpenViewRows(source, 0, BUF_READ, &in, 0);
    open[1] = r >= 0;
  }
  if (r >= 0 && masked) {
    r = BufOpenRows(sourceMask, 0, BUF_READ, -1, &mIn);
    open[2] = r >= 0;
    if (r >= 0) {
      r = BufOpenRows(destMask, 0, BUF_WRITEONLY, -1, &mOut);
      open[3] = r >= 0;
    }
  }
  /* Each destination column's source column, rounded. */
  std::vector<long> col((size_t)dw);
  for (short k = 0; k < dw; k++) {
    // The fraction is in 1/65,536, so 0x8000 is one half: index 7 with 0x8000 gives 8, with 0x7FFF
    // it stays 7. Rounding up at the last column would pass the edge, hence the limit.
    long u = xi[k] + (xf[k] >= 0x8000);
    col[(size_t)k] = u > sw - 1 ? sw - 1 : u;
  }
  if (r >= 0) {
    r = RES_OK;
    ResampleMeterBegin(ResampleProgressText(), dh);
    for (short i = 0; i < dh; i++) {
      long j = yi[i] + (yf[i] >= 0x8000);
      if (j > sh - 1)
        j = sh - 1;
      LPBYTE d = BufSeekRow(&out, i);
      // Each row is fetched only if the one before it was, so testing s and ms below also covers d
      // and md.
      LPBYTE s = d ? BufSeekRow(&in, (short)j) : nullptr;
      LPBYTE md = masked && s ? BufSeekRow(&mOut, i) : nullptr;
      LPBYTE ms = md ? BufSeekRow(&mIn, (short)j) : nullptr;
      if (!s || (masked && !ms)) {
        r = RES_ERR_READ;
        break;
      }
      if (masked)
        for (short k = 0; k < dw; k++)
          md[k] = ms[col[(size_t)k]];
      // One byte per pixel lets the column serve directly as the offset; wider pixels multiply it
      // by B.
      if (B == 1)
        for (short k = 0; k < dw; k++)
          d[k] = s[col[(size_t)k]];
      else if (B == 3)
        for (short k = 0; k < dw; k++) {
          const BYTE *p = s + col[(size_t)k] * 3;
          d[0] = p[0];
          d[1] = p[1];
          d[2] = p[2];
          d += 3;
        }
      else
        for (short k = 0; k < dw; k++, d += B)
          std::memcpy(d, s + col[(size_t)k] * B, (size_t)B);
      if (ResampleMeterStep(i)) {
        r = RES_CANCELLED;
        break;
      }
    }
    ResampleMeterEnd();
  }
  if (open[3])
    BufCloseRows(&mOut);
  if (open[2])
    BufCloseRows(&mIn);
  if (open[1])
    BufCloseRows(&in);
  if (open[0])
    BufCloseRows(&out);
  ResampleFreeMaps(xi, xf, yi, yf);
  return r;
}
