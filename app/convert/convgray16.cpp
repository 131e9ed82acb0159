/* Grayscale to indexed images on the Gray, Firelight and Pseudo Color
 * ramps: 16 entries by bins of 16, ordered dither in steps of 17, error
 * diffusion, or the exact palette of at most 16 occurring grays; 256
 * entries by a copy of the image (gray v becomes index v). */
#include "convint.h"

#include "doc.h"

namespace {

// Turns gray rows into index rows and pairs them with a palette from the chosen ramp. The 16-entry
// engines run each row through ConvEachRow and differ only in how a gray picks its index; the
// 256-entry one copies the buffer and opens no cursors. Errors travel as a negative r to
// ConvFrameEnd, which also disposes of the palette.
short Begin(ConvFrame &f, short doc) {
  short r = ConvFrameBegin(f, doc);
  if (r < 0)
    return r;
  r = ConvFrameCreate(f, DOC_INDEXED16, 8, 0, 0, BUF_READ, BUF_WRITEONLY);
  if (r >= 0)
    ConvFrameMeter(f, CONV_TEXT_INDEXED16, f.height);
  return r;
}

/* Marks the gray values that occur; -200 past 16 of them. The meter shows
 * only for images taller than 4096 / width + 1 rows, from that row on. */
short ConvGrayCollectLevels(ConvFrame &f, BYTE *seen) {
  // A width of 1024 gives 4096 / 1024 + 1 = 5, so the meter opens at row 5 and only if the image
  // has more than 5 rows. The inner test avoids dividing by a zero width.
  short quiet = (short)(4096 / (f.width > 0 ? f.width : 1) + 1);
  bool meter = f.height > quiet;
  short distinct = 0, r = 1;
  ROWCURSOR c;
  // Uses its own cursor because the scan runs before ConvFrameCreate has opened the frame's.
  r = BufOpenRows(f.source, 0, BUF_READ, -1, &c);
  if (r < 0)
    return r;
  for (short y = 0; y < f.height && r >= 0; y++) {
    LPBYTE s = BufNextRow(&c);
    if (!s) {
      r = CONV_ERR_READ;
      break;
    }
    for (short x = 0; x < f.width; x++)
      if (!seen[s[x]]) {
        seen[s[x]] = 1;
        // The 17th distinct value ends the scan, so on success at most 16 flags are set and the
        // caller's 16 palette slots suffice.
        if (++distinct > 16) {
          r = CONV_TOO_MANY;
          break;
        }
      }
    if (meter && y == quiet)
      ProgressBegin(MAKEINTRESOURCE(CONV_TEXT_COLLECT), f.height - quiet, TRUE);
    if (meter && y >= quiet && ProgressStep(y - quiet))
      r = CONV_CANCELLED;
  }
  if (meter && f.height > quiet)
    ProgressEnd(TRUE);
  BufCloseRows(&c);
  return r;
}

} // namespace

short ConvGrayToIndexed16(short doc, short order, short kind) {
  ConvFrame f{};
  HPALETTE pal = ConvMakeGrayPalette(16, kind);
  HGLOBAL tables = order > 0 ? DitherBuildTables(DITHER_GRAY16, order) : 0;
  // Order 0 needs no tables. If the palette or the tables are lacking, Begin is skipped and the
  // frame stays zeroed, which ConvFrameEnd accepts.
  short r = pal && (order == 0 || tables) ? Begin(f, doc) : CONV_ERR_NOMEM;
  if (r >= 0) {
    LPBYTE t = tables ? static_cast<LPBYTE>(GlobalLock(tables)) : nullptr;
    int side = 1 << order;
    r = ConvEachRow(f, [&](LPBYTE s, LPBYTE d, short y) {
      if (!t) {
        for (short x = 0; x < f.width; x++)
          d[x] = (BYTE)(s[x] >> 4);
        return;
      }
      // The block holds 256 base indexes, then 256 values to compare, then the side by side
      // matrix. A pixel moves up one index when its compare value reaches the threshold at its
      // place in the tile.
      const BYTE *row = t + 512 + (y % side) * side;
      for (short x = 0; x < f.width; x++)
        d[x] = (BYTE)(t[s[x]] + (t[256 + s[x]] >= row[x % side]));
    });
    if (tables)
      GlobalUnlock(tables);
  }
  if (tables)
    GlobalFree(tables);
  return ConvFrameEnd(f, r, pal);
}

short ConvGrayToIndexed16Diffused(short doc, short kind) {
  ConvFrame f{};
  HPALETTE pal = ConvMakeGrayPalette(16, kind);
  short r = pal ? Begin(f, doc) : CONV_ERR_NOMEM;
  HGLOBAL block = 0;
  LPBYTE p = nullptr;
  // Two rows of width + 2 shorts. The spare slot at each end takes the error pushed past the first
  // and last pixel, so the loop needs no edge tests.
  if (r >= 0 && !(block = ConvAllocBlock(4UL * (f.width + 2), &p)))
    r = CONV_ERR_NOMEM;
  if (r >= 0) {
    short *cur = reinterpret_cast<short *>(p), *next = cur + f.width + 2;
    BYTE nearest[256], lv[16];
    ConvNearestLevelTable(16, nearest);
    ConvLevelValues(16, lv);
    r = ConvEachRow(f, [&](LPBYTE s, LPBYTE d, short y) {
      // Even rows run left to right and odd rows back; dir mirrors the error weights to match.
      bool right = (y & 1) == 0;
      int dir = right ? 1 : -1;
      for (int i = 0; i < f.width; i++) {
        int x = right ? i : f.width - 1 - i, slot = x + 1;
        // Errors are stored times 16. A gray of 100 with no error gets level 6, value 102, so e is
        // -2 and the neighbours receive -14, -10, -6 and -2, together 16 times e.
        int v = s[x] + (cur[slot] >> 4);
        // Only the table lookup is clamped; e is taken from the unclamped v, so any overshoot is
        // carried on.
        BYTE level = nearest[v < 0 ? 0 : v > 255 ? 255 : v];
        int e = v - lv[level];
        cur[slot + dir] = (short)(cur[slot + dir] + 7 * e);
        next[slot] = (short)(next[slot] + 5 * e);
        next[slot + dir] = (short)(next[slot + dir] + 3 * e);
        next[slot - dir] = (short)(next[slot - dir] + e);
        d[x] = level;
      }
      short *t = cur;
      cur = next;
      next = t;
      // The swapped-in row still holds errors already used, and must be zero before the next row
      // adds to it.
      for (int i = 0; i < f.width + 2; i++)
        next[i] = 0;
    });
  }
  ConvFreeBlock(block);
  return ConvFrameEnd(f, r, pal);
}

short ConvGrayToIndexed16Exact(short doc, short kind) {
  ConvFrame f{};
  short r = ConvFrameBegin(f, doc);
  BYTE seen[256] = {};
  if (r >= 0)
    r = ConvGrayCollectLevels(f, seen);
  HPALETTE pal = 0;
  BYTE map[256] = {};
  if (r >= 0) {
    struct {
      WORD version, count;
      PALETTEENTRY e[16];
    } lp{};
    lp.version = 0x300;
    lp.count = 16;
    for (auto &e : lp.e)
      e = PALETTEENTRY{255, 255, 255, 0};
    int count = 0;
    for (int v = 0; v < 256; v++)
      count += seen[v];
    int next = 0;
    // Index 0 is kept for black when gray 0 does not occur and a slot is free. Grays 40 and 200
    // alone become indexes 1 and 2, and slots 3 to 15 stay white.
    if (count < 16 && !seen[0])
      lp.e[next++] = PALETTEENTRY{0, 0, 0, 0};
    for (int v = 0; v < 256; v++)
      if (seen[v]) {
        map[v] = (BYTE)next;
        lp.e[next++] = PALETTEENTRY{(BYTE)v, (BYTE)v, (BYTE)v, 0};
      }
    // For the other kinds the map still numbers the grays in rising order, so a pixel's colour
    // follows the rank of its gray and not its value.
    pal = kind == 1 ? CreatePalette(reinterpret_cast<const LOGPALETTE *>(&lp)) : ConvMakeGrayPalette(16, kind);
    r = pal ? ConvFrameCreate(f, DOC_INDEXED16, 8, 0, 0, BUF_READ, BUF_WRITEONLY) : CONV_ERR_NOMEM;
  }
  if (r >= 0) {
    ConvFrameMeter(f, CONV_TEXT_INDEXED16, f.height);
    r = ConvEachRow(f, [&](LPBYTE s, LPBYTE d, short) {
      for (short x = 0; x < f.width; x++)
        d[x] = map[s[x]];
    });
  }
  return ConvFrameEnd(f, r, pal);
}

short ConvGrayToIndexed256(short doc, short kind) {
  ConvFrame f{};
  short r = ConvFrameBegin(f, doc);
  // Nothing is open yet and the palette is not made, so there is nothing to clean up.
  if (r < 0)
    return r;
  HPALETTE pal = ConvMakeGrayPalette(256, kind);
  short image = pal ? BufCopy(0, f.source, 0) : (short)CONV_ERR_NOMEM;
  r = image;
  if (r > 0) {
    r = DocCreate(image, f.xRes, f.yRes, 0, DOC_INDEXED);
    if (r > 0) {
      f.result = r;
      f.image = image;
      // The document now owns the buffer; clearing the variable keeps the BufFree below for the
      // case where DocCreate failed.
      image = 0;
    }
  }
  if (image > 0)
    BufFree(image);
  return ConvFrameEnd(f, r, pal);
}
