/* The Good resize engine: bilinear interpolation in integer arithmetic,
 * for RGB, grayscale and CMYK images. The three differences of each
 * source byte are computed in the first destination row of a source row
 * pair and kept as signed bytes for the other rows of the pair; a flat
 * mask neighbourhood is copied without interpolation. */
#include "resample.h"

#include "bufstore.h"

namespace {

/* Three difference tables of n bytes: one block when they fit. */
struct DiffTables {
  HGLOBAL block[3];
  signed char *dx, *dy, *dxy;
};

bool AllocDiffs(DiffTables &t, DWORD n) {
  t = {};
  if (65000 / n >= 3) {
    t.block[0] = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 3 * n + 4);
    if (!t.block[0])
      return false;
    auto *p = static_cast<signed char *>(GlobalLock(t.block[0]));
    t.dx = p;
    t.dy = p + n;
    t.dxy = p + 2 * n;
    return true;
  }
  signed char *p[3];
  for (int i = 0; i < 3; i++) {
    t.block[i] = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, n + 4);
    if (!t.block[i])
      return false;
    p[i] = static_cast<signed char *>(GlobalLock(t.block[i]));
  }
  t.dx = p[0];
  t.dy = p[1];
  t.dxy = p[2];
  return true;
}

void FreeDiffs(DiffTables &t) {
  for (HGLOBAL h : t.block)
    if (h) {
      GlobalUnlock(h);
      GlobalFree(h);
    }
  t = {};
}

/* One interpolated byte at offset o (neighbour at o + step) with its
 * differences computed (fresh) or read back; unclamped. */
inline long Bilinear(const BYTE *up, const BYTE *lo, long o, long step, bool last, bool fresh, DiffTables &t,
                     long fx, long fy, long fxy) {
  int base = up[o];
  if (fresh) {
    int l = lo[o];
    t.dy[o] = (signed char)((l - base) >> 1);
    if (!last) {
      int rt = up[o + step], lr = lo[o + step];
      t.dx[o] = (signed char)((rt - base) >> 1);
      t.dxy[o] = (signed char)((base + lr - rt - l) >> 2);
    } else {
      t.dx[o] = t.dxy[o] = 0;
    }
  }
  return base + (((long)t.dxy[o] * fxy) >> 14) + (((long)t.dy[o] * fy) >> 15) + (((long)t.dx[o] * fx) >> 15);
}

inline BYTE Clamp(long v) { return (BYTE)(v < 0 ? 0 : v > 255 ? 255 : v); }

} // namespace

short ResampleGood(short source, short dest, short sourceMask, DWORD typeAndMask) {
  short type = (short)LOWORD(typeAndMask), destMask = (short)HIWORD(typeAndMask);
  short B = ResamplePixelBytes(type);
  WORD *xi, *xf, *yi, *yf;
  short r = ResampleBuildMaps(source, dest, 0, &xi, &xf, &yi, &yf);
  if (r != RES_OK)
    return r;
  if (sourceMask > 0 && destMask > 0 && BufCopyIfUniform(destMask, sourceMask) > 0)
    sourceMask = 0;
  bool masked = sourceMask > 0 && destMask > 0;
  short W = BufGetInfo(source, 1);
  short dw = BufGetInfo(dest, 1), dh = BufGetInfo(dest, 2);
  DiffTables img{}, msk{};
  RESENDS ends;
  r = ResampleOpenEnds(&ends, source, dest, sourceMask, destMask, masked, 2);
  ROWCURSOR &out = ends.out, &mOut = ends.maskOut;
  ROWWINDOW &in = ends.in, &mIn = ends.maskIn;
  if (r >= 0 && (!AllocDiffs(img, (DWORD)B * W) || (masked && !AllocDiffs(msk, (DWORD)W))))
    r = RES_ERR_NOMEM;
  if (r >= 0) {
    r = RES_OK;
    ResampleMeterBegin(ResampleProgressText(), dh);
    long prevY = -1;
    LPBYTE rows[2] = {}, mrows[2] = {};
    for (short i = 0; i < dh; i++) {
      long y = yi[i], fy = yf[i];
      bool newPair = y != prevY;
      if (newPair) {
        if (BufGetRowPtrs(&in, (short)y, rows) < 0 || (masked && BufGetRowPtrs(&mIn, (short)y, mrows) < 0)) {
          r = RES_ERR_READ;
          break;
        }
        prevY = y;
      }
      LPBYTE d = BufSeekRow(&out, i);
      LPBYTE md = d && masked ? BufSeekRow(&mOut, i) : nullptr;
      if (!d || (masked && !md)) {
        r = RES_ERR_READ;
        break;
      }
      long prevX = -1;
      for (short k = 0; k < dw; k++, d += B) {
        long x = xi[k], fx = xf[k];
        long fxy = (long)(((DWORD)fx * (DWORD)fy) >> 16);
        bool fresh = newPair && x != prevX;
        bool last = x >= W - 1;
        prevX = x;
        if (masked) {
          const BYTE *u = mrows[0], *l = mrows[1];
          BYTE m0 = u[x];
          bool flat = l[x] == m0 && (last || (u[x + 1] == m0 && l[x + 1] == m0));
          long v = flat ? m0 : Bilinear(u, l, x, 1, last, fresh, msk, fx, fy, fxy);
          if (flat && fresh) {
            msk.dx[x] = msk.dy[x] = msk.dxy[x] = 0;
          }
          md[k] = Clamp(v);
          if (v == 0)
            continue;
        }
        const BYTE *u = rows[0], *l = rows[1];
        long o = x * B;
        for (short c = 0; c < B; c++)
          d[c] = Clamp(Bilinear(u, l, o + c, B, last, fresh, img, fx, fy, fxy));
      }
      if (ResampleMeterStep(i)) {
        r = RES_CANCELLED;
        break;
      }
    }
    ResampleMeterEnd();
  }
  FreeDiffs(msk);
  FreeDiffs(img);
  ResampleCloseEnds(&ends);
  ResampleFreeMaps(xi, xf, yi, yf);
  return r;
}
