/* Grayscale to black and white: threshold at 128, ordered dither against
 * the Bayer thresholds, error diffusion with rows of alternating
 * direction, a halftone screen tile, and the same while resampling to a
 * new resolution. Rows are written one byte a pixel (0 black, 1 white)
 * through a cursor that packs the bits. */
#include "convint.h"

#include "doc.h"
#include "halftone.h"

namespace {

// Reduces gray rows to single bits, with the decision for a row kept apart from the source of its
// values. BwOrdered and BwDiffusion each turn a row of gray values into 0 and 1, and are fed
// either by ConvEachRow at the source's size or by EachScaledRow with resampled values. Both own
// their memory and release it in their destructors, so the engines can leave through ConvFrameEnd
// on any error.
short Begin(ConvFrame &f, short doc, short width, short height) {
  short r = ConvFrameBegin(f, doc);
  if (r < 0)
    return r;
  r = ConvFrameCreate(f, DOC_BW, 1, width, height, BUF_READ, BUF_WRITEONLY | BUF_ROWS_WIDEN);
  if (r >= 0)
    ConvFrameMeter(f, CONV_TEXT_BW, height ? height : f.height);
  return r;
}

/* Diffusion state: two rows of 16 x the error, one spare slot each end. */
struct BwDiffusion {
  HGLOBAL block = 0;
  short *cur = nullptr, *next = nullptr;
  short width = 0;
  bool Alloc(short w) {
    width = w;
    LPBYTE p;
    // The block comes zero-filled, which is the needed start: no error is pending before row 0.
    block = ConvAllocBlock(4UL * (w + 2), &p);
    cur = reinterpret_cast<short *>(p);
    next = cur ? cur + w + 2 : nullptr;
    return cur != nullptr;
  }
  // Keeps state between calls, so rows must come in order from 0, once each.
  void Row(const BYTE *values, LPBYTE d, short y) {
    bool right = (y & 1) == 0;
    int dir = right ? 1 : -1;
    for (int i = 0; i < width; i++) {
      int x = right ? i : width - 1 - i, slot = x + 1;
      // Dividing the stored error by 16 gives its share in gray units. A value of 100 becomes
      // black with e = 100 and pushes 700 ahead; the next 100 then counts as 100 + 43 = 143 and
      // becomes white with e = -112.
      int v = values[x] + (cur[slot] >> 4), e;
      if (v < 128)
        d[x] = 0, e = v;
      else
        d[x] = 1, e = v - 255;
      // The weights 7, 5, 3 and 1 add up to the 16 that the shift takes out again, and dir points
      // them along the current direction.
      cur[slot + dir] = (short)(cur[slot + dir] + 7 * e);
      next[slot] = (short)(next[slot] + 5 * e);
      next[slot + dir] = (short)(next[slot + dir] + 3 * e);
      next[slot - dir] = (short)(next[slot - dir] + e);
    }
    short *t = cur;
    cur = next;
    next = t;
    // The row swapped into next has been used up and must be clear before new errors are added.
    for (int i = 0; i < width + 2; i++)
      next[i] = 0;
  }
  ~BwDiffusion() { ConvFreeBlock(block); }
};

/* Threshold (order 0) or the order's matrix against a row of values. */
struct BwOrdered {
  HGLOBAL tables = 0;
  LPBYTE m = nullptr;
  int side = 1;
  bool Alloc(short order) {
    // Leaves m null, which Row takes as the plain threshold.
    if (order == 0)
      return true;
    side = 1 << order;
    tables = DitherBuildTables(DITHER_BW, order);
    m = tables ? static_cast<LPBYTE>(GlobalLock(tables)) : nullptr;
    return m != nullptr;
  }
  void Row(const BYTE *values, LPBYTE d, short y, short width) const {
    if (!m) {
      // The top bit decides: 127 gives 0 and 128 gives 1.
      for (short x = 0; x < width; x++)
        d[x] = (BYTE)(values[x] >> 7);
      return;
    }
    // The matrix repeats as a tile: at order 3 the side is 8, so image row 10 uses matrix row 2.
    const BYTE *row = m + (y % side) * side;
    for (short x = 0; x < width; x++)
      d[x] = values[x] >= row[x % side];
  }
  ~BwOrdered() {
    if (tables) {
      GlobalUnlock(tables);
      GlobalFree(tables);
    }
  }
};

/* The resampled rows of a scaled engine, each handed to convert. */
template <class Row> short EachScaledRow(ConvFrame &f, short height, Row convert) {
  ConvBilinear b;
  // Reads both buffers of the frame, so ConvFrameCreate must have succeeded first.
  short r = ConvBilinearBegin(b, f.source, f.image, 1);
  HGLOBAL h = 0;
  LPBYTE values = nullptr;
  short width = BufGetInfo(f.image, 1);
  if (r >= 0 && !(h = ConvAllocBlock((DWORD)width + 2, &values)))
    r = CONV_ERR_NOMEM;
  for (short y = 0; r >= 0 && y < height; y++) {
    LPBYTE d = ConvFrameWrite(f);
    if (!d) {
      r = CONV_ERR_READ;
      break;
    }
    // Resamples channel 0 into the scratch row, moving the frame's read cursor as needed; a failed
    // source read ends the loop.
    r = ConvBilinearRow(b, &f.in, y, 0, values);
    if (r < 0)
      break;
    convert(values, d, y);
    if (ProgressStep(y))
      r = CONV_CANCELLED;
  }
  // Reached after every outcome, including a failed ConvBilinearBegin or allocation.
  ConvFreeBlock(h);
  ConvBilinearEnd(b);
  return r < 0 ? r : 1;
}

} // namespace

short DitherGrayToBwOrdered(short doc, short order) {
  ConvFrame f{};
  BwOrdered o;
  short r = Begin(f, doc, 0, 0);
  if (r >= 0 && !o.Alloc(order))
    r = CONV_ERR_NOMEM;
  if (r >= 0)
    r = ConvEachRow(f, [&](LPBYTE s, LPBYTE d, short y) { o.Row(s, d, y, f.width); });
  return ConvFrameEnd(f, r, 0);
}

short DitherGrayToBwDiffused(short doc) {
  ConvFrame f{};
  BwDiffusion e;
  short r = Begin(f, doc, 0, 0);
  if (r >= 0 && !e.Alloc(f.width))
    r = CONV_ERR_NOMEM;
  if (r >= 0)
    r = ConvEachRow(f, [&](LPBYTE s, LPBYTE d, short y) { e.Row(s, d, y); });
  return ConvFrameEnd(f, r, 0);
}

short ConvGrayToBwHalftone(short doc, short resolution, short frequency, short angle, short shape) {
  // A positive result is a buffer holding the screen, a negative one an error; 0 falls back to the
  // 8 by 8 ordered dither.
  short tile = HtBuildScreenCell(angle, frequency, resolution, shape);
  if (tile == 0)
    return DitherGrayToBwOrdered(doc, 3);
  if (tile < 0)
    return tile;
  ConvFrame f{};
  short r = Begin(f, doc, 0, 0);
  // The tile's height also wraps x below, so the tile must be square.
  short n = BufGetInfo(tile, 2);
  ROWCURSOR t;
  bool open = false;
  if (r >= 0 && n > 0) {
    r = BufOpenRows(tile, 0, BUF_READ, -1, &t);
    open = r >= 0;
  }
  if (r >= 0)
    r = ConvEachRow(f, [&](LPBYTE s, LPBYTE d, short y) {
      LPBYTE row = BufSeekRow(&t, (short)(y % n));
      for (short x = 0; row && x < f.width; x++)
        d[x] = s[x] >= row[x % n];
    });
  if (open)
    BufCloseRows(&t);
  // The tile belongs to this function and is freed on success and failure alike, after its cursor
  // is closed.
  BufFree(tile);
  return ConvFrameEnd(f, r, 0);
}

short DitherGrayToBwScaled(short doc, short width, short height, float xRes, float yRes, short order) {
  ConvFrame f{};
  BwOrdered o;
  short r = ConvFrameBegin(f, doc);
  // Must stand between the two calls: ConvFrameBegin resets the whole frame, and ConvFrameCreate
  // passes these values to the new document.
  f.xRes = xRes;
  f.yRes = yRes;
  if (r >= 0)
    r = ConvFrameCreate(f, DOC_BW, 1, width, height, BUF_READ, BUF_WRITEONLY | BUF_ROWS_WIDEN);
  if (r >= 0 && !o.Alloc(order))
    r = CONV_ERR_NOMEM;
  if (r >= 0) {
    ConvFrameMeter(f, CONV_TEXT_BW, height);
    // Width and height are used here as given, so 0 does not stand for the source's size as it
    // does in ConvFrameCreate.
    r = EachScaledRow(f, height, [&](const BYTE *v, LPBYTE d, short y) { o.Row(v, d, y, width); });
  }
  return ConvFrameEnd(f, r, 0);
}

short DitherGrayToBwDiffusedScaled(short doc, short width, short height, float xRes, float yRes) {
  ConvFrame f{};
  BwDiffusion e;
  short r = ConvFrameBegin(f, doc);
  f.xRes = xRes;
  f.yRes = yRes;
  if (r >= 0)
    r = ConvFrameCreate(f, DOC_BW, 1, width, height, BUF_READ, BUF_WRITEONLY | BUF_ROWS_WIDEN);
  // The error rows are as wide as the result, since diffusion runs on the resampled values.
  if (r >= 0 && !e.Alloc(width))
    r = CONV_ERR_NOMEM;
  if (r >= 0) {
    ConvFrameMeter(f, CONV_TEXT_BW, height);
    r = EachScaledRow(f, height, [&](const BYTE *v, LPBYTE d, short y) { e.Row(v, d, y); });
  }
  return ConvFrameEnd(f, r, 0);
}
