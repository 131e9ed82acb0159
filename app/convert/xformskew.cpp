/* The skew engines: every destination line (a row when the top or bottom
 * edge moved, a column when the left or right edge moved) is its source
 * line resampled into a span whose start and length change linearly from
 * the first line to the last. A line whose span runs backwards (a dragged
 * corner passed its partner) is written mirrored. Columns go through the
 * column cache in batches. */
#include "resample.h"
#include "edit.h"
#include "xform.h"

#include "docrows.h"
#include "prefsettings.h"
#include "standins.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

/* How the lines run: the corners' coordinate along the line (x for rows,
 * y for columns) and the frame's edge. */
struct SkewGeometry {
  float start, dStart;   /* span start of the first line and per line */
  float length, dLength; /* signed length - 1 of the first line and per line */
  bool parallelogram;
};

SkewGeometry Geometry(bool rows, short lines) {
  const XFPOINT *c = XformContext.points;
  auto along = [rows](const XFPOINT &p) { return (float)(rows ? p.x : p.y); };
  float edge = (float)(rows ? XformContext.frame.left : XformContext.frame.top);
  SkewGeometry g;
  float n = lines > 0 ? (float)lines : 1.0f;
  /* Corner 0 to 1 is the first line's span, 3 to 2 the last's (for
   * columns 0 to 3 and 1 to 2). */
  float a0 = along(c[0]), a1 = along(rows ? c[1] : c[3]), b0 = along(rows ? c[3] : c[1]), b1 = along(c[2]);
  g.start = a0 - edge;
  g.dStart = -(a0 - b0) / n;
  g.length = a1 - a0;
  g.dLength = ((b1 - b0) - (a1 - a0)) / n;
  g.parallelogram = along(c[0]) + along(c[2]) == along(c[1]) + along(c[3]);
  return g;
}

struct SkewLine {
  short quality;
  short B;
  short sourceLength;   /* pixels of a source line */
  short destLength;     /* pixels of a destination line */
};

inline BYTE Clamp(long v) { return (BYTE)(v < 0 ? 0 : v > 255 ? 255 : v); }

/* One line: src and srcMask hold the source line, dst and dstMask the
 * destination line (B bytes and one byte a pixel). */
void RenderLine(const SkewLine &l, const SkewGeometry &g, long line, const BYTE *src, const BYTE *srcMask, LPBYTE dst,
                LPBYTE dstMask) {
  RESAMPLEKERNEL &k = ResampleKernel;
  float start = g.start + g.dStart * line, len = g.length + g.dLength * line;
  if (start < 0)
    start = 0;
  bool mirrored = len < 0;
  float first = mirrored ? start + len : start;
  if (first < 0)
    first = 0;
  long S = (long)first, N = (long)std::fabs(len) + 1;
  if (N < 1)
    N = 1;
  if (S >= l.destLength)
    return;
  if (S + N > l.destLength)
    N = l.destLength - S;
  const short B = l.B;
  const long last = l.sourceLength - 1;
  long step = (long)(((long long)l.sourceLength * 65536) / (N > 0 ? N : 1));
  long acc = 0;
  for (long i = 0; i < N; i++) {
    long u = acc >> 16, f = acc & 0xFFFF;
    if (u >= last) {
      u = last;
      f = 0;
    }
    long o = S + i;
    LPBYTE d = dst + o * B;
    if (l.quality == RES_QUALITY_FAIR) {
      long s = u + (f >= 0x8000);
      s = s > last ? last : s;
      dstMask[o] = srcMask[s];
      std::memcpy(d, src + s * B, (size_t)B);
    } else if (l.quality == RES_QUALITY_GOOD) {
      long u1 = u < last ? u + 1 : u;
      long m = srcMask[u] + (((long)(srcMask[u1] - srcMask[u]) * f) >> 16);
      dstMask[o] = Clamp(m);
      if (m > 0)
        for (short c = 0; c < B; c++) {
          long a = src[u * B + c], b = src[u1 * B + c];
          d[c] = Clamp(a + (((b - a) * f) >> 16));
        }
    } else {
      long f8 = f >> 8;
      ResampleKernelSelectPhase((WORD)(f8 >= 240 ? 15 : (257 * f8 + 2048) >> 12));
      BYTE q[4];
      BYTE m;
      if (k.uniform) {
        m = k.uniformValue;
      } else {
        for (int t = 0; t < 4; t++) {
          long x = u - 1 + t;
          q[t] = srcMask[x < 0 ? 0 : x > last ? last : x];
        }
        m = ResampleKernel1D(q);
      }
      dstMask[o] = m;
      if (m)
        for (short c = 0; c < B; c++) {
          for (int t = 0; t < 4; t++) {
            long x = u - 1 + t;
            q[t] = src[(x < 0 ? 0 : x > last ? last : x) * B + c];
          }
          d[c] = ResampleKernel1D(q);
        }
    }
    acc = i == 0 && g.parallelogram ? (long)((1.0f - (first - std::floor(first))) * 65536.0f) : acc + step;
  }
  if (!mirrored)
    return;
  /* Written from the left; the span reads backwards. */
  for (long a = S, b = S + N - 1; a < b; a++, b--) {
    for (short c = 0; c < B; c++)
      std::swap(dst[a * B + c], dst[b * B + c]);
    std::swap(dstMask[a], dstMask[b]);
  }
}

short Quality(short type) {
  return type == 3 || type == 4 ? RES_QUALITY_FAIR : PrefsBlock.quality;
}

struct Cursors {
  ROWCURSOR in, inMask, out, outMask;
  bool open[4];
  short Open(short source, short dest, short sourceMask, short destMask) {
    short r = EditOpenViewRows(dest, 0, BUF_READWRITE, &out, 0);
    open[2] = r >= 0;
    if (r >= 0) {
      r = BufOpenRows(destMask, 0, BUF_READWRITE, -1, &outMask);
      open[3] = r >= 0;
    }
    if (r >= 0) {
      r = EditOpenViewRows(source, 0, BUF_READ, &in, 0);
      open[0] = r >= 0;
    }
    if (r >= 0) {
      r = BufOpenRows(sourceMask, 0, BUF_READ, -1, &inMask);
      open[1] = r >= 0;
    }
    return r;
  }
  void Close() {
    ROWCURSOR *c[4] = {&in, &inMask, &out, &outMask};
    for (int i = 0; i < 4; i++)
      if (open[i])
        BufCloseRows(c[i]);
  }
};

short Prepare(short &source, short sourceMask, short quality) {
  if (quality != RES_QUALITY_BEST)
    return RES_OK;
  source = DocResolvePristineCopy(source);
  return ResampleKernelPrepare(source, sourceMask);
}

} // namespace

short XformSkewH(short source, short dest, short sourceMask, short destMask, short type) {
  short quality = Quality(type);
  short r = Prepare(source, sourceMask, quality);
  if (r != RES_OK)
    return r;
  Cursors c{};
  r = c.Open(source, dest, sourceMask, destMask);
  short H = BufGetInfo(dest, 2);
  SkewLine l = {quality, ResamplePixelBytes(type), BufGetInfo(source, 1), BufGetInfo(dest, 1)};
  ResampleKernel.bytes = l.B;
  SkewGeometry g = Geometry(true, H);
  if (r >= 0) {
    r = RES_OK;
    ResampleMeterBegin(1080, H);
    short Hs = BufGetInfo(source, 2);
    for (short y = 0; y < H && y < Hs; y++) {
      LPBYTE d = BufSeekRow(&c.out, y), dm = BufSeekRow(&c.outMask, y);
      LPBYTE s = BufSeekRow(&c.in, y), sm = BufSeekRow(&c.inMask, y);
      if (!d || !dm || !s || !sm) {
        r = RES_ERR_READ;
        break;
      }
      RenderLine(l, g, y, s, sm, d, dm);
      if (ResampleMeterStep(y)) {
        r = RES_CANCELLED;
        break;
      }
    }
    ResampleMeterEnd();
  }
  c.Close();
  return r;
}

short XformSkewV(short source, short dest, short sourceMask, short destMask, short type) {
  short quality = Quality(type);
  short r = Prepare(source, sourceMask, quality);
  if (r != RES_OK)
    return r;
  Cursors c{};
  r = c.Open(source, dest, sourceMask, destMask);
  short W = BufGetInfo(dest, 1), H = BufGetInfo(dest, 2), Ws = BufGetInfo(source, 1), Hs = BufGetInfo(source, 2);
  SkewLine l = {quality, ResamplePixelBytes(type), Hs, H};
  ResampleKernel.bytes = l.B;
  SkewGeometry g = Geometry(false, W);
  /* Batches of at most 100 columns and 65,000 bytes. */
  long e = 65000 / (((long)(Hs > H ? Hs : H) + 2) * l.B) - 2;
  e = e > 100 ? 100 : e < 1 ? 1 : e;
  std::vector<BYTE> ringIn((size_t)e * Hs * l.B), ringInMask((size_t)e * Hs), ringOut((size_t)e * H * l.B),
      ringOutMask((size_t)e * H), src((size_t)Hs * l.B), srcMask((size_t)Hs), dst((size_t)H * l.B),
      dstMask((size_t)H);
  if (r >= 0) {
    r = RES_OK;
    ResampleMeterBegin(1080, H);
    short next = 0, nextMask = 0;
    for (short x = 0; x < W && x < Ws; x++) {
      XformColumnFetch(&c.in, Hs, Ws, l.B, x, &next, (short)e, src.data(), ringIn.data(), nullptr);
      XformColumnFetchByte(&c.inMask, Hs, Ws, x, &nextMask, (short)e, srcMask.data(), ringInMask.data(), nullptr);
      std::memset(dst.data(), 0, dst.size());
      std::memset(dstMask.data(), 0, dstMask.size());
      RenderLine(l, g, x, src.data(), srcMask.data(), dst.data(), dstMask.data());
      short cols = W < Ws ? W : Ws;
      XformColumnStore(&c.out, H, cols, l.B, x, (short)e, dst.data(), ringOut.data(), nullptr);
      XformColumnStoreByte(&c.outMask, H, cols, x, (short)e, dstMask.data(), ringOutMask.data(), nullptr);
      if (ResampleMeterStep((LONG)x * H / W)) {
        r = RES_CANCELLED;
        break;
      }
    }
    ResampleMeterEnd();
  }
  c.Close();
  return r;
}
