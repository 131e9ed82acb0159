/* The print path's engines: the source resampled to the printer's pixel
 * size by the bilinear rule, each value passed through the calibration
 * curves and the dot-gain ink tables when those are in use, and
 * thresholded, ordered-dithered or error-diffused to black and white or to
 * eight colours in the same pass; or only resampled, for true colour. */
#include "convint.h"

#include "cms.h"
#include "doc.h"
#include "halftone.h"
#include "print.h"

#include <vector>

namespace {

/* The gray and colour transfers, built once per call. */
struct GrayTransfer {
  BYTE t[256];
  void Build() { HtGrayTransfer(t); }
};
struct ColourTransfer {
  BYTE t[3][256];
  void Build() { HtColourTransfer(t); }
};

/* A packed 1-bit row: bit set for on, most significant bit leftmost. */
void Pack(const BYTE *bits, LPBYTE row, short width) {
  // The loop below only sets bits, so the row has to be cleared first. A width of 10 takes (10 +
  // 7) / 8 = 2 bytes.
  for (short x = 0; x < (width + 7) / 8; x++)
    row[x] = 0;
  // Pixel 10 goes to byte 10 >> 3 = 1 under the mask 0x80 >> 2 = 0x20.
  for (short x = 0; x < width; x++)
    if (bits[x])
      row[x >> 3] = (BYTE)(row[x >> 3] | (0x80 >> (x & 7)));
}

/* Two rows of accumulators (the error itself), one spare slot each end. */
struct PrintErrors {
  std::vector<short> cur, next;
  explicit PrintErrors(size_t slots) : cur(slots + 2), next(slots + 2) {}
  // Adds the error waiting in the slot, decides the pixel at 127/128 and spreads the remainder:
  // 3/8 to the next pixel in direction dir, 3/8 below and 2/8 below and ahead. A sum of 100 stays
  // off with q = 12 and passes on 36, 36 and 24; a sum of 200 goes on with q = 25 - 31 = -6 and
  // passes on -18, -18 and -12.
  BYTE Step(int v, size_t slot, int dir) {
    v += cur[slot];
    int q = v >> 3;
    BYTE on = v > 127;
    // An "on" pixel has used up 255, and 31 is that value in whole eighths.
    if (on)
      q -= 31;
    cur[slot + dir] = (short)(cur[slot + dir] + 3 * q);
    next[slot] = (short)(next[slot] + 3 * q);
    next[slot + dir] = (short)(next[slot + dir] + 2 * q);
    return on;
  }
  // Called once after each row: the errors gathered for the row below become current, and the old
  // row is zeroed because Step only adds to it.
  void Swap() {
    cur.swap(next);
    std::fill(next.begin(), next.end(), (short)0);
  }
};

short Source(ConvFrame &f, short doc) { return ConvFrameBegin(f, doc); }

/* One packed row of each plane per destination row, from the resampled
 * channels (1 gray, 3 red, green, blue). */
template <class Decide>
short PrintRows(ConvFrame &f, short width, short height, short channels, short *planes, WORD text, Decide decide) {
  ConvBilinear b;
  short r = ConvBilinearBegin(b, f.source, planes[0], channels);
  // Channels lie one after another, not interleaved: channel c starts at width * c in both values
  // and bits.
  std::vector<BYTE> values((size_t)width * channels), bits((size_t)width * channels), one((size_t)width);
  ROWCURSOR out[3];
  // Counts the cursors that did open, so that the closing loop touches no others when a later
  // plane fails.
  short opened = 0;
  for (; r > 0 && opened < channels; opened++)
    if ((r = BufOpenRows(planes[opened], 0, BUF_WRITEONLY, -1, &out[opened])) < 0)
      break;
  bool meter = r > 0;
  if (meter)
    ConvFrameMeter(f, text, height);
  for (short y = 0; r > 0 && y < height; y++) {
    for (short c = 0; r > 0 && c < channels; c++)
      r = ConvBilinearRow(b, &f.in, y, c, values.data() + (size_t)width * c);
    if (r < 0)
      break;
    // Runs once per row, from the top down, with all channels resampled; the diffusing callback
    // carries its errors from one call to the next and depends on that order.
    decide(values.data(), bits.data(), y);
    for (short c = 0; c < channels; c++) {
      LPBYTE row = BufSeekRow(&out[c], y);
      if (!row) {
        r = CONV_ERR_READ;
        break;
      }
      Pack(bits.data() + (size_t)width * c, row, width);
    }
    if (r > 0 && ProgressStep(y))
      r = CONV_CANCELLED;
  }
  for (short k = 0; k < opened; k++)
    BufCloseRows(&out[k]);
  ConvBilinearEnd(b);
  return r < 0 ? r : 1;
}

/* The result documents: a type-4 image, or a type-12 record with three
 * planes; all rows aligned to 2 bytes. */
short MakeResult(ConvFrame &f, short type, short width, short height, float xRes, float yRes, short *planes) {
  short n = type == DOC_RGB8 ? 3 : 1;
  for (short k = 0; k < n; k++) {
    planes[k] = BufCreate(1, width, height, 1, 2, 0);
    if (planes[k] < 0) {
      short r = planes[k];
      // A plane that fails takes the earlier ones with it, so the caller has nothing to free on an
      // error.
      for (short j = 0; j < k; j++)
        BufFree(planes[j]);
      return r;
    }
  }
  // The eight-colour record is created without an image and gets its three planes attached below;
  // the black and white one takes its single plane here.
  short doc = DocCreate(type == DOC_RGB8 ? 0 : planes[0], xRes, yRes, 0, type);
  if (doc < 0) {
    for (short k = 0; k < n; k++)
      BufFree(planes[k]);
    return doc;
  }
  if (type == DOC_RGB8)
    if (LPDOCRECORD d = DocLock(doc)) {
      d->attachedBuffer3 = planes[0];
      d->attachedBuffer4 = planes[1];
      d->attachedBuffer5 = planes[2];
      DocUnlock(doc);
    }
  f.result = doc;
  f.image = planes[0];
  return 1;
}

// Order 0 means a plain threshold at 128; a higher order compares with a matrix tiled over the
// page. All channels of a pixel meet the same matrix cell.
short Ordered(short doc, short width, short height, float xRes, float yRes, short order, bool colour) {
  ConvFrame f{};
  short planes[3] = {};
  short r = Source(f, doc);
  if (r > 0)
    r = MakeResult(f, colour ? DOC_RGB8 : DOC_BW, width, height, xRes, yRes, planes);
  if (r > 0 && (r = BufOpenRows(f.source, 0, BUF_READ, -1, &f.in)) > 0)
    f.inOpen = true;
  HGLOBAL tables = r > 0 && order > 0 ? DitherBuildTables(DITHER_BW, order) : 0;
  if (r > 0 && order > 0 && !tables)
    r = CONV_ERR_NOMEM;
  if (r > 0) {
    LPBYTE m = tables ? (LPBYTE)GlobalLock(tables) : nullptr;
    // The matrix is 2^order on a side: order 3 gives 8, so pixel x = 10, y = 5 reads entry 5 * 8 +
    // 2 = 42.
    int side = 1 << order;
    GrayTransfer g;
    ColourTransfer c;
    // Only the transfer in use is built; the other stays uninitialised, and the callback picks by
    // the same flag.
    colour ? c.Build() : g.Build();
    short channels = colour ? 3 : 1;
    r = PrintRows(f, width, height, channels, planes, colour ? CONV_TEXT_8COLOR : CONV_TEXT_BW,
                  [&](const BYTE *v, LPBYTE bits, short y) {
                    for (short k = 0; k < channels; k++)
                      for (short x = 0; x < width; x++) {
                        BYTE t = colour ? c.t[k][v[(size_t)width * k + x]] : g.t[v[x]];
                        BYTE th = m ? m[(y % side) * side + x % side] : 128;
                        bits[(size_t)width * k + x] = t >= th;
                      }
                  });
    if (m)
      GlobalUnlock(tables);
  }
  if (tables)
    GlobalFree(tables);
  return ConvFrameEnd(f, r, 0);
}

// The resolution word holds x in the high half and y in the low half. Both the tone transfer and
// the error rows live for the whole call, while PrintRows drives the row loop.
short Diffused(short doc, short width, short height, DWORD resolution, bool colour) {
  ConvFrame f{};
  short planes[3] = {};
  short r = Source(f, doc);
  if (r > 0)
    r = MakeResult(f, colour ? DOC_RGB8 : DOC_BW, width, height, (float)HIWORD(resolution),
                   (float)LOWORD(resolution), planes);
  if (r > 0 && (r = BufOpenRows(f.source, 0, BUF_READ, -1, &f.in)) > 0)
    f.inOpen = true;
  if (r > 0) {
    GrayTransfer g;
    ColourTransfer c;
    colour ? c.Build() : g.Build();
    short channels = colour ? 3 : 1;
    // Slots are interleaved by channel, with one spare pixel at each side. Pixel x uses channels *
    // (x + 1) + k, so a step past either edge lands in the spare pixel, which is never read, and
    // that share of the error is dropped.
    PrintErrors e((size_t)channels * (width + 2));
    r = PrintRows(f, width, height, channels, planes, colour ? CONV_TEXT_8COLOR : CONV_TEXT_BW,
                  [&](const BYTE *v, LPBYTE bits, short y) {
                    // Even rows run left to right and odd rows right to left. A step of plus or
                    // minus channels keeps each error within its own channel.
                    bool right = (y & 1) == 0;
                    int dir = right ? channels : -channels;
                    for (short i = 0; i < width; i++) {
                      short x = right ? i : (short)(width - 1 - i);
                      for (short n = 0; n < channels; n++) {
                        // The channel order turns with the direction, so slots are visited in
                        // strictly rising or falling order; the channels share no slot, so the
                        // result does not depend on it.
                        short k = right ? n : (short)(channels - 1 - n);
                        BYTE val = v[(size_t)width * k + x];
                        int t = colour ? c.t[k][val] : g.t[val];
                        bits[(size_t)width * k + x] = e.Step(t, (size_t)channels * (x + 1) + k, dir);
                      }
                    }
                    e.Swap();
                  });
  }
  return ConvFrameEnd(f, r, 0);
}

} // namespace

short DitherGrayToBwForPrint(short doc, short width, short height, short xRes, short yRes, short order) {
  return Ordered(doc, width, height, xRes, yRes, order, false);
}

short DitherGrayToBwDiffusedForPrint(short doc, short width, short height, DWORD resolution) {
  return Diffused(doc, width, height, resolution, false);
}

short DitherRgbTo8ColorForPrint(short doc, short width, short height, short xRes, short yRes, short order) {
  return Ordered(doc, width, height, xRes, yRes, order, true);
}

short DitherRgbTo8ColorDiffused(short doc, short width, short height, DWORD resolution) {
  return Diffused(doc, width, height, resolution, true);
}

// Needs no tone curve or threshold: each channel is resampled into one scratch row and then woven
// into the 24-bit row.
short ResampleRgbToSize(short doc, short width, short height, DWORD resolution) {
  ConvFrame f{};
  short r = ConvFrameBegin(f, doc);
  f.xRes = (float)HIWORD(resolution);
  f.yRes = (float)LOWORD(resolution);
  if (r > 0)
    r = ConvFrameCreate(f, DOC_RGB, 24, width, height, BUF_READ, BUF_WRITEONLY);
  ConvBilinear b;
  if (r > 0)
    r = ConvBilinearBegin(b, f.source, f.image, 3);
  std::vector<BYTE> values((size_t)width);
  if (r > 0)
    ConvFrameMeter(f, CONV_TEXT_RGB, height);
  for (short y = 0; r > 0 && y < height; y++) {
    LPBYTE d = BufSeekRow(&f.out, y);
    if (!d) {
      r = CONV_ERR_READ;
      break;
    }
    for (short c = 0; r > 0 && c < 3; c++) {
      r = ConvBilinearRow(b, &f.in, y, c, values.data());
      // Output is interleaved: channel 1 of pixel 10 goes to byte 3 * 10 + 1 = 31.
      for (short x = 0; r > 0 && x < width; x++)
        d[3 * x + c] = values[x];
    }
    if (r > 0 && ProgressStep(y))
      r = CONV_CANCELLED;
  }
  // Reached on every path, also when an earlier step failed and the row loop never ran.
  ConvBilinearEnd(b);
  return ConvFrameEnd(f, r, 0);
}
