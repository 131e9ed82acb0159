/* RGB to the fixed 256-colour grids (3-3-2, 6-7-6, 6-6-6) and to the
 * System 16 palette: plain bins, ordered dither against the Bayer matrix
 * scaled per channel, and error diffusion with rows of alternating
 * direction. */
#include "convint.h"


namespace {

/* Two rows of accumulators with one spare pixel at each end. */
struct ErrorRows {
  HGLOBAL block = 0;
  short *cur = nullptr, *next = nullptr;
  WORD words = 0;
  bool Alloc(short width, short channels) {
    // One short per channel and pixel, with a spare pixel at both ends so that Spread's writes
    // behind the first pixel and ahead of the last stay inside the block. Width 100 and 3 channels
    // give 306 words a row, 1224 bytes for the two rows.
    words = (WORD)(channels * (width + 2));
    LPBYTE p;
    block = ConvAllocBlock(4UL * words, &p);
    cur = reinterpret_cast<short *>(p);
    next = cur ? cur + words : nullptr;
    return cur != nullptr;
  }
  // The row that collected errors becomes the one to read, and the finished one is cleared because
  // errors are added to what the slots hold. Must run once after each row.
  void Swap() {
    short *t = cur;
    cur = next;
    next = t;
    for (WORD i = 0; i < words; i++)
      next[i] = 0;
  }
  ~ErrorRows() { ConvFreeBlock(block); }
};

short Begin(ConvFrame &f, short doc, short type, WORD text) {
  short r = ConvFrameBegin(f, doc);
  if (r < 0)
    return r;
  r = ConvFrameCreate(f, type, 8, 0, 0, BUF_READ, BUF_WRITEONLY);
  if (r >= 0)
    ConvFrameMeter(f, text, f.height);
  return r;
}

/* Error diffusion of 16 x the error: ahead 7, below 5, below-ahead 3,
 * below-behind 1; x is the pixel's slot, dir +1 or -1. */
inline void Spread(ErrorRows &e, int slot, int stride, int e16) {
  // The shares 7, 5, 3 and 1 add up to 16, so the slots hold sixteenths and nothing is rounded
  // away here; the reader shifts right by 4. An error of 10 leaves 70, 50, 30 and 10, and the next
  // pixel takes 70 >> 4 = 4. A negative stride mirrors the pattern for rows that run left.
  e.cur[slot + stride] = (short)(e.cur[slot + stride] + 7 * e16);
  e.next[slot] = (short)(e.next[slot] + 5 * e16);
  e.next[slot + stride] = (short)(e.next[slot + stride] + 3 * e16);
  e.next[slot - stride] = (short)(e.next[slot - stride] + e16);
}

} // namespace

BYTE ConvPickSystem16(BYTE r, BYTE g, BYTE b) {
  BYTE mx = r > g ? (r > b ? r : b) : (g > b ? g : b), mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
  if (mx <= 85 && mn > 42)
    return 7;
  if (mx > 170)
    return (BYTE)(8 + (r > 127) + 2 * (g > 127) + 4 * (b > 127));
  // The largest channel is at most 170 here. Three channels above 85 end as 8, for example (120,
  // 120, 120), so the sum below cannot reach 7; that index comes from the first test alone.
  if (mn > 85)
    return 8;
  return (BYTE)((r > 85) + 2 * (g > 85) + 4 * (b > 85));
}

BYTE ConvPickSystem16Diffused(BYTE r, BYTE g, BYTE b) {
  BYTE mx = r > g ? (r > b ? r : b) : (g > b ? g : b), mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
  // Channels at most 7 apart count as grey and are placed by their middle value: (100, 104, 98)
  // has 101 and gives 7.
  if (mx - mn <= 7) {
    int a = (mx + mn) / 2;
    return (BYTE)(a < 43 ? 0 : a < 128 ? 7 : a < 213 ? 8 : 15);
  }
  if (mx > 170)
    return (BYTE)(8 + (r > 127) + 2 * (g > 127) + 4 * (b > 127));
  BYTE i = (BYTE)((r > 85) + 2 * (g > 85) + 4 * (b > 85));
  // A colour such as (150, 120, 100) has all channels above 85 without being a near grey. Its sum
  // of 7 is the darker grey of the two, so it is moved to 8.
  return i == 7 ? 8 : i;
}

short DitherRgbToFixedPalette(short doc, short kind, short order) {
  ConvFrame f{};
  HPALETTE pal = ConvMakeFixedPalette(kind, 256);
  HGLOBAL tables = DitherBuildTables(kind, order);
  short r = pal && tables ? Begin(f, doc, 3, CONV_TEXT_INDEXED256) : CONV_ERR_NOMEM;
  if (r >= 0) {
    LPBYTE t = static_cast<LPBYTE>(GlobalLock(tables));
    BYTE w[3][8];
    ConvFixedIndexWeights(kind, w[0], w[1], w[2]);
    int side = 1 << order, cells = side * side;
    r = ConvEachRow(f, [&](LPBYTE s, LPBYTE d, short y) {
      const BYTE *row = t + DITHER_MATRIX_RGB + (y % side) * side;
      for (short x = 0; x < f.width; x++, s += 3) {
        BYTE idx = 0;
        for (int c = 0; c < 3; c++) {
          BYTE q = t[512 * c + s[c]];
          // With step 51 and a 16 by 16 matrix, 120 splits into level 2 and remainder 18, and
          // rises to level 3 where the matrix byte is 18 or less. The order test is needed because
          // an undithered table has remainders and matrix bytes of 0, which would compare as equal
          // and raise every level.
          if (order > 0 && t[512 * c + 256 + s[c]] >= row[c * cells + x % side])
            q++;
          idx = (BYTE)(idx + w[c][q]);
        }
        d[x] = idx;
      }
    });
    GlobalUnlock(tables);
  }
  if (tables)
    GlobalFree(tables);
  return ConvFrameEnd(f, r, pal);
}

short DitherRgbToFixedDiffused(short doc, short kind) {
  ConvFrame f{};
  HPALETTE pal = ConvMakeFixedPalette(kind, 256);
  short r = pal ? Begin(f, doc, 3, CONV_TEXT_INDEXED256) : CONV_ERR_NOMEM;
  ErrorRows e;
  if (r >= 0 && !e.Alloc(f.width, 3))
    r = CONV_ERR_NOMEM;
  if (r >= 0) {
    BYTE nearest[768], lv[3][8], w[3][8];
    ConvFixedNearestTables(kind, nearest);
    ConvFixedLevelValues(kind, lv[0], lv[1], lv[2]);
    ConvFixedIndexWeights(kind, w[0], w[1], w[2]);
    r = ConvEachRow(f, [&](LPBYTE s, LPBYTE d, short y) {
      bool right = (y & 1) == 0;
      int dir = right ? 1 : -1;
      for (int i = 0; i < f.width; i++) {
        int x = right ? i : f.width - 1 - i;
        BYTE idx = 0;
        for (int k = 0; k < 3; k++) {
          int c = right ? k : 2 - k, slot = 3 * (x + 1) + c;
          // The clamp serves the lookup alone; the error is taken from the unclamped v, so an
          // overshoot is passed on. A pixel of 250 with 320 waiting gives v = 270, looks up 255
          // and, at a level worth 255, spreads 15.
          int v = s[3 * x + c] + (e.cur[slot] >> 4);
          int level = nearest[256 * c + (v < 0 ? 0 : v > 255 ? 255 : v)];
          Spread(e, slot, 3 * dir, v - lv[c][level]);
          idx = (BYTE)(idx + w[c][level]);
        }
        d[x] = idx;
      }
      e.Swap();
    });
  }
  return ConvFrameEnd(f, r, pal);
}

short DitherRgbToSystem16(short doc, short order) {
  ConvFrame f{};
  HPALETTE pal = ConvMakeFixedPalette(1, 16);
  HGLOBAL tables = DitherBuildTables(DITHER_BW, order);
  short r = pal && tables ? Begin(f, doc, 5, CONV_TEXT_INDEXED16) : CONV_ERR_NOMEM;
  if (r >= 0) {
    LPBYTE m = static_cast<LPBYTE>(GlobalLock(tables));
    int side = 1 << order;
    r = ConvEachRow(f, [&](LPBYTE s, LPBYTE d, short y) {
      const BYTE *row = m + (y % side) * side;
      for (short x = 0; x < f.width; x++, s += 3) {
        BYTE t = order > 0 ? row[x % side] : 128;
        BYTE i = (BYTE)((s[0] >= t) + 2 * (s[1] >= t) + 4 * (s[2] >= t));
        // Any lit channel moves the colour to the bright half, 8 to 15, and black stays 0. (200,
        // 90, 30) against 128 gives 1 and index 9; against 64 it gives 3 and index 11.
        d[x] = i ? (BYTE)(i | 8) : 0;
      }
    });
    GlobalUnlock(tables);
  }
  if (tables)
    GlobalFree(tables);
  return ConvFrameEnd(f, r, pal);
}

short ConvRgbToSystem16(short doc, BOOL diffusion) {
  ConvFrame f{};
  HPALETTE pal = ConvMakeFixedPalette(1, 16);
  short r = pal ? Begin(f, doc, 5, CONV_TEXT_INDEXED16) : CONV_ERR_NOMEM;
  ErrorRows e;
  if (r >= 0 && diffusion && !e.Alloc(f.width, 3))
    r = CONV_ERR_NOMEM;
  if (r >= 0 && !diffusion)
    r = ConvEachRow(f, [&](LPBYTE s, LPBYTE d, short) {
      for (short x = 0; x < f.width; x++, s += 3)
        d[x] = ConvPickSystem16(s[0], s[1], s[2]);
    });
  else if (r >= 0) {
    PALETTEENTRY colours[16];
    GetPaletteEntries(pal, 0, 16, colours);
    r = ConvEachRow(f, [&](LPBYTE s, LPBYTE d, short y) {
      bool right = (y & 1) == 0;
      int dir = right ? 1 : -1;
      for (int i = 0; i < f.width; i++) {
        int x = right ? i : f.width - 1 - i;
        BYTE v[3];
        for (int c = 0; c < 3; c++) {
          int a = s[3 * x + c] + e.cur[3 * (x + 1) + c];
          v[c] = (BYTE)(a < 0 ? 0 : a > 255 ? 255 : a);
        }
        BYTE idx = ConvPickSystem16Diffused(v[0], v[1], v[2]);
        const BYTE p[3] = {colours[idx].peRed, colours[idx].peGreen, colours[idx].peBlue};
        for (int c = 0; c < 3; c++) {
          int slot = 3 * (x + 1) + c, err = v[c] - p[c], step = 3 * dir;
          // These rows hold whole units of error, not the sixteenths of Spread: the shares are
          // shifted before they are stored and read back unshifted. An error of 10 gives 4, 3, 1
          // and 0. It is measured from the clamped v, so it stays within 255 either way.
          e.cur[slot + step] = (short)(e.cur[slot + step] + ((7 * err) >> 4));
          e.next[slot] = (short)(e.next[slot] + ((5 * err) >> 4));
          e.next[slot + step] = (short)(e.next[slot + step] + ((3 * err) >> 4));
          e.next[slot - step] = (short)(e.next[slot - step] + (err >> 4));
        }
        d[x] = idx;
      }
      e.Swap();
    });
  }
  return ConvFrameEnd(f, r, pal);
}
