/* The distort engine: the destination quadrilateral of the frame's four
 * corners is filled from the source through a true projective mapping,
 * computed in double precision from the corners and inverted by its
 * adjugate, and sampled by the nearest pixel, bilinearly or through the
 * bicubic kernel. The source is pinned band by band (the kind is also the
 * overlap); each destination row is filled between the quadrilateral's
 * edges, so nothing outside it is written. */
#include "resample.h"
#include "edit.h"
#include "xformband.h"

#include "docrows.h"
#include "kmisc.h"
#include "prefsettings.h"
#include "standins.h"

#include <cmath>
#include <cstring>

// Maps the unit square onto the quadrilateral, corners 0 to 3 standing for (0,0), (1,0), (1,1) and
// (0,1), and leaves the way back in inv for RenderRow. The corners must be filled in first. For
// (0,0), (4,0), (2,2), (0,2) den is -4, g 0, h 1, a 4 and e 4, so (1,1) maps to 4/2 and 4/2, which
// is corner 2.
void XformDistortCoefficients(XFDISTORT FAR *q) {
  const double *x = q->x, *y = q->y;
  double sx = x[0] - x[1] + x[2] - x[3], sy = y[0] - y[1] + y[2] - y[3];
  // Both sums vanish when the corners form a parallelogram; the mapping is then affine, with a
  // divisor of 1 throughout.
  if (sx == 0 && sy == 0) {
    q->g = q->h = 0;
    q->a = x[1] - x[0];
    q->b = x[2] - x[1];
    q->d = y[1] - y[0];
    q->e = y[2] - y[1];
  } else {
    double dx1 = x[1] - x[2], dx2 = x[3] - x[2], dy1 = y[1] - y[2], dy2 = y[3] - y[2];
    double den = dx1 * dy2 - dy1 * dx2;
    q->g = (sx * dy2 - sy * dx2) / den;
    q->h = (sy * dx1 - sx * dy1) / den;
    q->a = x[1] * (1 + q->g) - x[0];
    q->b = x[3] * (1 + q->h) - x[0];
    q->d = y[1] * (1 + q->g) - y[0];
    q->e = y[3] * (1 + q->h) - y[0];
  }
  q->c = x[0];
  q->f = y[0];
  /* Adjugate of [[a b c] [d e f] [g h 1]]. */
  double a = q->a, b = q->b, c = q->c, d = q->d, e = q->e, f = q->f, g = q->g, h = q->h;
  // Not divided by the determinant: that factor is common to all nine terms and cancels when
  // RenderRow divides by w.
  q->inv[0] = e - f * h;
  q->inv[1] = c * h - b;
  q->inv[2] = b * f - c * e;
  q->inv[3] = f * g - d;
  q->inv[4] = a - c * g;
  q->inv[5] = c * d - a * f;
  q->inv[6] = d * h - e * g;
  q->inv[7] = b * g - a * h;
  q->inv[8] = a * e - b * d;
}

namespace {

struct DistortJob {
  XFDISTORT q;
  short W, H, Ws, Hs;
  short B;
  // 1 takes the nearest pixel, 2 is bilinear, 4 uses the kernel.
  short kind;
  bool masked;
  bool bits1;
  ROWCURSOR *out, *outMask;
  LPBYTE expand;      /* one widened 1-bit row */
  long expanded;      /* its row, -1 none */
};

/* The columns of destination row y inside the quadrilateral. */
bool Span(const DistortJob &j, long y, long *left, long *right) {
  // Starting with lo above hi marks a row that no edge has touched yet.
  double lo = 1e30, hi = -1e30;
  for (int i = 0; i < 4; i++) {
    double x0 = j.q.x[i], y0 = j.q.y[i], x1 = j.q.x[(i + 1) % 4], y1 = j.q.y[(i + 1) % 4];
    // Both ends of an edge count as part of it, so a row through a corner meets the two edges that
    // join there.
    if ((y < y0 && y < y1) || (y > y0 && y > y1))
      continue;
    // A level edge adds both its ends; the interpolation below would divide by zero.
    if (y0 == y1) {
      lo = std::fmin(lo, std::fmin(x0, x1));
      hi = std::fmax(hi, std::fmax(x0, x1));
    } else {
      double x = x0 + (x1 - x0) * (y - y0) / (y1 - y0);
      lo = std::fmin(lo, x);
      hi = std::fmax(hi, x);
    }
  }
  // The 1e-9 slack that follows absorbs rounding: a left crossing computed as 3.0000000001 still
  // starts at column 3, not 4.
  if (lo > hi)
    return false;
  *left = (long)std::ceil(lo - 1e-9);
  *right = (long)std::floor(hi + 1e-9);
  if (*left < 0)
    *left = 0;
  if (*right > j.W - 1)
    *right = j.W - 1;
  // A sliver between two pixel centres is empty: crossings at 3.2 and 3.8 give left 4 and right 3.
  return *left <= *right;
}

// Only nearest sampling reads through here. For a 1-bit source the result is the one shared
// buffer, valid until a different row is asked for.
LPBYTE SourceRow(DistortJob &j, const XFBAND &b, long y) {
  if (!j.bits1)
    return b.rows[y];
  // Neighbouring pixels often fall in the same source row, so it is widened again only when the
  // row changes.
  if (j.expanded != y) {
    KXMISCMEMBITTOBYTE(j.expand, b.rows[y], (WORD)j.Ws);
    j.expanded = y;
  }
  return j.expand;
}

// Bilinear can leave the byte range because its shifts round down: base 1 with a right neighbour
// of 0 and fx 255 gives 1 - 2 = -1, which a bare cast would turn into 255.
inline BYTE Clamp(long v) { return (BYTE)(v < 0 ? 0 : v > 254 ? 255 : v); }

/* The bilinear value of kind 2 at offset o (neighbour at o + step). */
inline long Bilinear(const BYTE *up, const BYTE *lo, long o, long step, bool last, long fx, long fy) {
  // Differences are halved, and the cross term quartered, before weighting; the shifts by 7 and 6
  // make up for it. With base 100, right neighbour 200 and fx 128, dx is 50 and adds 50, giving
  // 150. When last is set, nothing is read beyond the row's end.
  int base = up[o];
  int dy = (lo[o] - base) >> 1;
  int dx = last ? 0 : (up[o + step] - base) >> 1;
  int dxy = last ? 0 : (base + lo[o + step] - up[o + step] - lo[o]) >> 2;
  long fxy = (fx * fy) >> 8;
  return base + ((fx * dx) >> 7) + ((fy * dy) >> 7) + ((fxy * dxy) >> 6);
}

/* One row; false when a pixel was left for a later band. */
bool RenderRow(DistortJob &j, const XFBAND &b, long y, LPBYTE d, LPBYTE md, long left, long right) {
  RESAMPLEKERNEL &k = ResampleKernel;
  const double *m = j.q.inv;
  const short B = j.B;
  bool complete = true;
  for (long x = left; x <= right; x++) {
    double w = m[6] * x + m[7] * y + m[8];
    double u = (m[0] * x + m[1] * y + m[2]) / w, v = (m[3] * x + m[4] * y + m[5]) / w;
    /* Positions in 1/256 pixel; nearest sampling rounds by half a pixel. */
    long half = j.kind == 1 ? 128 : 0;
    // u and v run from 0 to 1 between the centres of the first and last pixels, hence the factors
    // Ws - 1 and Hs - 1. With Ws 101, u 0.258 lies at 25.8: nearest sampling yields column 26, the
    // others column 25 with fraction 204.
    long pc = (long)std::floor(u * (j.Ws - 1) * 256 + half), pr = (long)std::floor(v * (j.Hs - 1) * 256 + half);
    long sx = pc >> 8, sy = pr >> 8, fx = pc & 255, fy = pr & 255;
    // Beyond an edge the position is held on the edge pixel, and the fraction is cleared so that
    // no neighbour gains weight.
    if (sx < 0) {
      sx = 0;
      fx = 0;
    } else if (sx >= j.Ws - 1) {
      sx = j.Ws - 1;
      fx = 0;
    }
    if (sy < 0) {
      sy = 0;
      fy = 0;
    } else if (sy >= j.Hs - 1) {
      sy = j.Hs - 1;
      fy = 0;
    }
    // The source rows this kind reads, both ends included. For kind 4 at row 10 they are 9 to 12,
    // so the band must start at 9 or earlier and its exclusive end be 13 or more.
    long need0 = j.kind == 4 ? sy - 1 : sy, need1 = j.kind == 1 ? sy : j.kind == 2 ? sy + 1 : sy + 2;
    if (b.check && (need0 < b.first || need1 >= b.last)) {
      complete = false;
      continue;
    }
    LPBYTE dst = d + x * B;
    if (j.kind == 1) {
      if (j.masked) {
        // The mask value is stored even when it is 0; the image pixel beneath is then left
        // untouched.
        BYTE mv = b.maskRows[sy][sx];
        md[x] = mv;
        if (mv == 0)
          continue;
      }
      std::memcpy(dst, SourceRow(j, b, sy) + sx * B, (size_t)B);
    } else if (j.kind == 2) {
      long sy1 = sy + 1 < j.Hs ? sy + 1 : sy;
      bool last = sx >= j.Ws - 1;
      if (j.masked) {
        const BYTE *u0 = b.maskRows[sy], *l0 = b.maskRows[sy1];
        BYTE m0 = u0[sx];
        // Four equal mask values would interpolate to the same value, so the arithmetic is
        // skipped.
        bool flat = l0[sx] == m0 && (last || (u0[sx + 1] == m0 && l0[sx + 1] == m0));
        BYTE mv = flat ? m0 : Clamp(Bilinear(u0, l0, sx, 1, last, fx, fy));
        md[x] = mv;
        if (mv == 0)
          continue;
      }
      const BYTE *u0 = b.rows[sy], *l0 = b.rows[sy1];
      for (short c = 0; c < B; c++)
        dst[c] = Clamp(Bilinear(u0, l0, sx * B + c, B, last, fx, fy));
    } else {
      // Rows outside the image repeat the edge row: at sy 0 the kernel gets rows 0, 0, 1 and 2.
      for (int r = 0; r < 4; r++) {
        long yy = sy - 1 + r;
        yy = yy < 0 ? 0 : yy >= j.Hs ? j.Hs - 1 : yy;
        k.rows[r] = b.rows[yy];
        if (j.masked)
          k.maskRows[r] = b.maskRows[yy];
      }
      ResampleKernelSelect((WORD)fx, (WORD)fy);
      k.dst = dst;
      if (j.masked) {
        k.dstMask = md + x;
        if (k.uniform) {
          k.maskValue = k.uniformValue;
          *k.dstMask = k.maskValue;
        } else {
          ResampleGatherMaskLimited((short)(sx - 1), j.Ws);
          ResampleKernelMask();
        }
        if (k.maskValue == 0)
          continue;
      }
      ResampleGatherLimited((short)(sx - 1), j.Ws);
      ResampleKernelPixel();
    }
  }
  return complete;
}

short RenderBand(DistortJob &j, XFBAND &b) {
  for (long y = 0; y < j.H; y++) {
    // The counter lives in the band record and also advances for rows that are skipped below.
    if (ResampleMeterStep(++b.counter))
      return RES_CANCELLED;
    long left, right;
    // Each band walks all destination rows; the done marks spare those an earlier band completed.
    if ((b.done && b.done[y]) || !Span(j, y, &left, &right))
      continue;
    LPBYTE d = BufSeekRow(j.out, (short)y);
    LPBYTE md = d && j.masked ? BufSeekRow(j.outMask, (short)y) : nullptr;
    if (!d || (j.masked && !md))
      return RES_ERR_READ;
    // RenderRow has to stay on the left of the test: it must run even when there are no done marks
    // to set.
    if (RenderRow(j, b, y, d, md, left, right) && b.done)
      b.done[y] = 1;
  }
  return RES_OK;
}

} // namespace

namespace {

short Distort(short source, short dest, short sourceMask, DWORD typeAndMask) {
  short type = (short)LOWORD(typeAndMask), destMask = (short)HIWORD(typeAndMask);
  DistortJob j{};
  // Types 3 and 4 are sampled by the nearest pixel whatever the quality setting.
  j.kind = PrefsBlock.quality == RES_QUALITY_FAIR || type == 3 || type == 4 ? 1
           : PrefsBlock.quality == RES_QUALITY_GOOD                        ? 2
                                                                           : 4;
  j.masked = sourceMask > 0 && destMask > 0;
  // Done before anything is allocated, pinned or opened, so a failure can return directly.
  if (j.kind == 4) {
    short r = ResampleKernelPrepare(source, j.masked ? sourceMask : 0);
    if (r != RES_OK)
      return r;
  }
  j.W = BufGetInfo(dest, 1);
  j.H = BufGetInfo(dest, 2);
  j.Ws = BufGetInfo(source, 1);
  j.Hs = BufGetInfo(source, 2);
  j.bits1 = BufGetInfo(source, 0) == 1;
  j.B = ResamplePixelBytes(type);
  ResampleKernel.bytes = j.B;
  // The zero left by the initialiser would claim that row 0 is already widened.
  j.expanded = -1;
  // The corners are made relative to their own bounding box, whose top left is destination pixel
  // (0,0). Corner columns 100, 140, 130 and 90 become 10, 50, 40 and 0.
  short minX = XformContext.points[0].x, minY = XformContext.points[0].y;
  for (int i = 1; i < 4; i++) {
    minX = XformContext.points[i].x < minX ? XformContext.points[i].x : minX;
    minY = XformContext.points[i].y < minY ? XformContext.points[i].y : minY;
  }
  for (int i = 0; i < 4; i++) {
    j.q.x[i] = XformContext.points[i].x - minX;
    j.q.y[i] = XformContext.points[i].y - minY;
  }
  XformDistortCoefficients(&j.q);
  HGLOBAL expandBlock = 0;
  if (j.bits1) {
    expandBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)j.Ws + 8);
    /* Without the row nothing can be rendered: a failure, not a result. */
    if (!expandBlock)
      return RES_ERR_NOMEM;
    j.expand = static_cast<LPBYTE>(GlobalLock(expandBlock));
  }
  short other = j.masked ? sourceMask : 0;
  XFBAND b{};
  short bands = BufPinBegin(source, other, j.kind, &b.rows, &b.maskRows, &b.first, &b.last);
  short r = bands < 1 ? RES_ERR_BANDS : RES_OK;
  ROWCURSOR out, outMask;
  // Records which cursors were really opened, so the shared exit closes just those.
  bool open[2] = {};
  if (r == RES_OK) {
    r = EditOpenViewRows(dest, 0, BUF_READWRITE, &out, 0);
    open[0] = r >= 0;
  }
  if (r >= 0 && j.masked) {
    r = BufOpenRows(destMask, 0, BUF_READWRITE, -1, &outMask);
    open[1] = r >= 0;
  }
  j.out = &out;
  j.outMask = &outMask;
  // BufPinEnd is called here only when pinning succeeded but a cursor failed to open; after
  // XformRenderBands this function ends no pin itself.
  if (r >= 0)
    r = XformRenderBands(source, other, j.kind, bands, j.H, 1082,
                         b, [&](XFBAND &band) { return RenderBand(j, band); });
  else if (bands >= 1)
    BufPinEnd(source, other);
  if (open[1])
    BufCloseRows(&outMask);
  if (open[0])
    BufCloseRows(&out);
  if (expandBlock) {
    GlobalUnlock(expandBlock);
    GlobalFree(expandBlock);
  }
  return r;
}

} // namespace

short XformDistort(short source, short dest, short sourceMask, DWORD typeAndMask) {
  return XformOnPinnableSource(source, sourceMask,
                               [&](short pinnable) { return Distort(pinnable, dest, sourceMask, typeAndMask); });
}
