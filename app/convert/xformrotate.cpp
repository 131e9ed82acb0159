/* The Fair and Good rotation engine: each destination pixel maps back
 * into the source by 16.16 sums of the table sine and cosine and takes
 * the nearest source pixel or the bilinear blend of four. The source is
 * pinned band by band with two rows kept between bands; a pass renders
 * the pixels whose two source rows are in its band, and rows completed
 * in an earlier pass are skipped. */
#include "resample.h"
#include "edit.h"
#include "xformband.h"

#include "docrows.h"
#include "kmisc.h"
#include "standins.h"

#include <cstring>

// Turns a source buffer by an angle into a destination buffer, beside helpers that allocate zeroed
// row tables and expand a uniform buffer into a real one. RotateArbitrary gathers sizes and step
// values in a RotJob, pins the source, opens the output rows and gives XformRenderBands a
// callback. For a band, RenderBand walks the destination rows, and RenderRow finds the columns
// whose source rows are pinned, maps them and writes pixels and mask. The done flags and counter
// in the XFBAND and the extent and widened rows in the RotJob carry over from pass to pass.
HGLOBAL XformAllocDone(short height, BYTE FAR *FAR *table) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)height + 4);
  *table = h ? static_cast<BYTE FAR *>(GlobalLock(h)) : nullptr;
  return h;
}

// Takes the handle, not the table pointer; zero is accepted, so the result of a failed
// XformAllocDone can be passed in.
void XformFreeDone(HGLOBAL block) {
  if (block) {
    GlobalUnlock(block);
    GlobalFree(block);
  }
}

namespace {

struct RotJob {
  short W, H, Ws, Hs;
  // Integer halves of the destination and source sizes; destination pixel (hw, hh) maps exactly
  // onto source pixel (sw, sh).
  long hw, hh, sw, sh;
  long long s, c;
  bool nearest;
  short p;
  bool masks;
  bool bits1;
  ROWCURSOR *out, *outMask;
  XFRECT *extent;
  LPBYTE expand[2];   /* widened 1-bit rows */
  short expanded[2];  /* their rows, -1 none */
};

/* Row y of the source as bytes a pixel. */
LPBYTE SourceRow(RotJob &j, const XFBAND &b, long y, int slot) {
  LPBYTE row = b.rows[y];
  if (!j.bits1)
    return row;
  // A slot remembers which row it holds, so a row is widened once while the slot stays on it. Two
  // slots let a blend read rows y and y1 together.
  if (j.expanded[slot] != y) {
    KXMISCMEMBITTOBYTE(j.expand[slot], row, (WORD)j.Ws);
    j.expanded[slot] = (short)y;
  }
  return j.expand[slot];
}

// Weights are 16.16 fractions and the sum is rounded by 0x8000. Corners 10, 20, 30, 40 with fx =
// fy = 0x8000 and fxy = 0x4000 give t = 983040, which rounds to 15, so the result is 25.
inline BYTE Blend(int m00, int m01, int m10, int m11, long fx, long fy, long fxy) {
  long t = (long)(m01 - m00) * fx + (long)(m10 - m00) * fy + (long)(m11 - m10 - m01 + m00) * fxy;
  long v = m00 + ((t + 0x8000) >> 16);
  return (BYTE)(v < 0 ? 0 : v > 255 ? 255 : v);
}

/* One destination row against the band; false when a pixel was left for
 * a later band. */
bool RenderRow(RotJob &j, const XFBAND &b, long row, LPBYTE d, LPBYTE md) {
  long long X0 = (0 - j.hw) * j.c + (row - j.hh) * j.s;
  long long Y0 = j.hw * j.s + (row - j.hh) * j.c;
  // Chooses the row just as the pixel loop does, rounding and clamping included. If the two
  // drifted apart, the loop could read a row that is not pinned.
  auto yOf = [&](long i) {
    long long Y = Y0 - i * j.s;
    long y = j.sh + (long)(Y >> 16);
    if (j.nearest)
      y += (Y & 0xFFFF) >= 0x8000;
    return y < 0 ? 0 : y > j.Hs - 1 ? j.Hs - 1 : y;
  };
  long lo = 0, hi = j.W - 1;
  bool complete = true;
  if (b.check) {
    // A blend at y also reads y + 1, hence the upper limit of b.last - 2.
    if (!XformBandColumns(yOf, j.W, b.first, b.last - 2, &lo, &hi))
      return false;
    // A row split between bands stays unflagged, and each pass renders only its own columns of it.
    complete = lo == 0 && hi == j.W - 1;
  }
  long long X = X0 + lo * j.c, Y = Y0 - lo * j.s;
  long px = -1, py = -1;
  const short p = j.p;
  for (long i = lo; i <= hi; i++, X += j.c, Y -= j.s) {
    long x = j.sw + (long)(X >> 16), y = j.sh + (long)(Y >> 16);
    // The shift rounds down, so the fraction is never negative: X = -1 gives x = sw - 1 and fx =
    // 0xFFFF.
    long fx = (long)(X & 0xFFFF), fy = (long)(Y & 0xFFFF);
    long rx = x + (fx >= 0x8000), ry = y + (fy >= 0x8000);
    // The test uses the rounded position, so x = -1 with fx = 0xC000 still counts as column 0 and
    // is clamped below. Pixels that fail keep what the destination and its mask already hold.
    if (rx < 0 || ry < 0 || rx >= j.Ws || ry >= j.Hs)
      continue;
    if (j.nearest) {
      x = rx;
      y = ry;
      fx = fy = 0;
    }
    if (x < 0) {
      x = 0;
      fx = 0;
    } else if (x >= j.Ws - 1) {
      x = j.Ws - 1;
      fx = 0;
    }
    if (y < 0) {
      y = 0;
      fy = 0;
    } else if (y >= j.Hs - 1) {
      y = j.Hs - 1;
      fy = 0;
    }
    bool exact = fx == 0 && fy == 0;
    // The product can reach 0xFFFE0001, which fits 32 bits only when unsigned.
    long fxy = exact ? 0 : (long)(((unsigned long)fx * (unsigned long)fy) >> 16);
    // The extent grows only when the source pixel changes, which saves the four comparisons when
    // enlarging.
    if (x != px || y != py) {
      XFRECT &e = *j.extent;
      if (x < e.left)
        e.left = (short)x;
      if (x > e.right)
        e.right = (short)x;
      if (y < e.top)
        e.top = (short)y;
      if (y > e.bottom)
        e.bottom = (short)y;
      px = x;
      py = y;
    }
    // On the last row or column the neighbour is the pixel itself; its weight is zero there, but
    // the index must stay in range.
    long y1 = y + 1 < j.Hs ? y + 1 : y;
    long x1 = x + 1 < j.Ws ? x + 1 : x;
    if (j.masks) {
      const BYTE *m0 = b.maskRows[y], *m1 = b.maskRows[y1];
      BYTE m;
      if (exact) {
        m = m0[x];
      } else {
        int a = m0[x], bb = m0[x1], cc = m1[x], dd = m1[x1];
        m = a == bb && a == cc && a == dd ? (BYTE)a : Blend(a, bb, cc, dd, fx, fy, fxy);
      }
      md[i] = m;
      // The zero has been stored in the mask, and the colour underneath is left untouched.
      if (m == 0)
        continue;
    }
    LPBYTE dst = d + i * p;
    const BYTE *r0 = SourceRow(j, b, y, 0);
    if (exact) {
      const BYTE *s = r0 + x * p;
      for (short k = 0; k < p; k++)
        dst[k] = s[k];
      continue;
    }
    const BYTE *r1 = SourceRow(j, b, y1, 1);
    const BYTE *a = r0 + x * p, *bb = r0 + x1 * p, *cc = r1 + x * p, *dd = r1 + x1 * p;
    for (short k = 0; k < p; k++)
      dst[k] = Blend(a[k], bb[k], cc[k], dd[k], fx, fy, fxy);
  }
  return complete;
}

short RenderBand(RotJob &j, XFBAND &b) {
  for (long row = 0; row < j.H; row++) {
    // Counted before the done test, so finished rows advance the meter too and a full pass adds H.
    if (ResampleMeterStep(++b.counter))
      return RES_CANCELLED;
    if (b.done && b.done[row])
      continue;
    LPBYTE d = BufSeekRow(j.out, (short)row);
    LPBYTE md = d && j.masks ? BufSeekRow(j.outMask, (short)row) : nullptr;
    if (!d || (j.masks && !md))
      return RES_ERR_READ;
    if (RenderRow(j, b, row, d, md) && b.done)
      b.done[row] = 1;
  }
  return RES_OK;
}

} // namespace

namespace {

short RotateArbitrary(short dest, short source, short destMask, short sourceMask, short angle, short quality,
                           short, XFRECT FAR *extent) {
  bool masks = sourceMask > 0 && destMask > 0;
  RotJob j{};
  j.W = BufGetInfo(dest, 1);
  j.H = BufGetInfo(dest, 2);
  j.Ws = BufGetInfo(source, 1);
  j.Hs = BufGetInfo(source, 2);
  short bits = BufGetInfo(source, 0);
  j.bits1 = bits == 1;
  j.p = (short)(bits <= 8 ? 1 : bits / 8);
  j.masks = masks;
  // The table values times 4 become 16.16, so 16384 stands for 1.0.
  j.s = (long long)XformSin(angle) * 4;
  j.c = (long long)XformCos(angle) * 4;
  j.hw = (WORD)j.W >> 1;
  j.hh = (WORD)j.H >> 1;
  j.sw = (WORD)j.Ws >> 1;
  j.sh = (WORD)j.Hs >> 1;
  // A source one pixel wide or high has no second column or row to blend with.
  j.nearest = quality == RES_QUALITY_FAIR || j.Ws == 1 || j.Hs == 1;
  // The extent starts inverted, so the first sampled pixel sets all four sides; if none is sampled
  // it stays inverted.
  j.extent = extent;
  j.expanded[0] = j.expanded[1] = -1;
  *extent = {32767, 32767, -1, -1};

  XFBAND b{};
  short bands = BufPinBegin(source, sourceMask > 0 ? sourceMask : 0, 2, &b.rows, &b.maskRows, &b.first, &b.last);
  if (bands < 1)
    return RES_ERR_BANDS;
  if (!b.rows || (sourceMask > 0 && !b.maskRows)) {
    DbgTrace(b.rows ? 7001 : 7000);
    BufPinEnd(source, sourceMask > 0 ? sourceMask : 0);
    return RES_ERR_BANDS;
  }
  ROWCURSOR out, outMask;
  bool open[2] = {};
  HGLOBAL expandBlock = 0;
  short r = EditOpenViewRows(dest, 0, BUF_READWRITE, &out, 0);
  open[0] = r >= 0;
  if (r >= 0 && masks) {
    r = BufOpenRows(destMask, 0, BUF_READWRITE, -1, &outMask);
    open[1] = r >= 0;
  }
  if (r >= 0 && j.bits1) {
    expandBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 2 * ((DWORD)j.Ws + 8));
    if (!expandBlock) {
      r = RES_ERR_BANDS;
    } else {
      j.expand[0] = static_cast<LPBYTE>(GlobalLock(expandBlock));
      j.expand[1] = j.expand[0] + j.Ws + 8;
    }
  }
  j.out = &out;
  j.outMask = &outMask;
  // The pin is ended here only when rendering never starts; otherwise that is left to
  // XformRenderBands.
  if (r >= 0)
    r = XformRenderBands(source, sourceMask > 0 ? sourceMask : 0, 2, bands, j.H, 1078,
                         b, [&](XFBAND &band) { return RenderBand(j, band); });
  else
    BufPinEnd(source, sourceMask > 0 ? sourceMask : 0);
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

short XformRotateArbitrary(short dest, short source, short destMask, short sourceMask, short angle, short quality,
                           short unused, XFRECT FAR *extent) {
  return XformOnPinnableSource(source, sourceMask, [&](short pinnable) {
    return RotateArbitrary(dest, pinnable, destMask, sourceMask, angle, quality, unused, extent);
  });
}

// Returns source itself, or a filled buffer also stored in *copy, which the caller then has to
// free. On failure the error comes back and *copy stays 0.
short XformPinnable(short source, short FAR *copy) {
  *copy = 0;
  if (BufGetInfo(source, 12) != BUF_KIND_UNIFORM)
    return source;
  BYTE value[4] = {};
  BufGetUniformValue(source, value);
  short bits = BufGetInfo(source, 0), w = BufGetInfo(source, 1), h = BufGetInfo(source, 2);
  short made = BufCreate(bits, w, h, BufGetInfo(source, 3), BufGetInfo(source, 4), 0);
  if (made <= 0)
    return made;
  ROWCURSOR c;
  short r = BufOpenRows(made, 0, BUF_WRITEONLY, -1, &c);
  short p = (short)(bits <= 8 ? 1 : bits / 8);
  // One-bit rows are packed, so a width of 10 takes 2 bytes.
  long bytes = bits == 1 ? ((long)w + 7) / 8 : (long)w * p;
  for (short y = 0; r >= 0 && y < h; y++) {
    LPBYTE row = BufSeekRow(&c, y);
    if (!row) {
      r = RES_ERR_READ;
      break;
    }
    if (bits == 1)
      std::memset(row, value[0] ? 0xFF : 0, (size_t)bytes);
    else
      for (long x = 0; x < w; x++)
        std::memcpy(row + x * p, value, (size_t)p);
  }
  if (r >= 0)
    BufCloseRows(&c);
  if (r < 0) {
    BufFree(made);
    return r;
  }
  *copy = made;
  return made;
}
