/* Device-independent bitmaps: reading a packed header, and turning DIB
 * rows into device values. */
#pragma once

#include "dc.h"

#include <windows.h>

namespace lv {

/* A checked view of a DIB header and its colour table. */
struct DibView {
  int w = 0, h = 0;     /* h is the absolute height */
  bool topDown = false; /* negative biHeight (40-byte headers only) */
  bool core = false;    /* 12-byte header */
  int bpp = 0;          /* 1, 4, 8 or 24 */
  int stride = 0;       /* bytes per row, a multiple of 4 */
  int headerBytes = 0;  /* header and colour table */
  int nColors = 0;      /* entries in the table */
  /* Table entries as colour references: RGB for DIB_RGB_COLORS,
   * PALETTEINDEX(i) for DIB_PAL_COLORS. */
  COLORREF colors[256] = {};
};

/* Checks a header: size 12 or at least 40, one plane, 1/4/8/24 bits,
 * uncompressed, sizes within bounds. false for anything else. */
bool DibParse(const BITMAPINFO *bi, UINT usage, DibView *v);

/* The colour of pixel (x, y) counted from the top row, as a colour
 * reference; bits points at the first stored row. */
COLORREF DibPixelRgb(const DibView &v, const BYTE *bits, int x, int y, const Dc *dc);

/* Stored row index of top-based row y. */
inline int DibStoredRow(const DibView &v, int y) { return v.topDown ? y : v.h - 1 - y; }

/* Device values of n pixels of one stored DIB row from column x; lut
 * holds the device value of each colour table entry (indexed DIBs). */
void DibRowToValues(const DibView &v, const BYTE *row, int x, int n, const uint32_t *lut,
                    PixFmt fmt, uint32_t *out);

/* A brush from a packed DIB. */
HBRUSH DibBrush(const BITMAPINFO *bi, UINT usage, HGLOBAL packed);

} // namespace lv
