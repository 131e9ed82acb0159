/* The selected part of an image, or of a floating image, laid over the
 * background colour in a new buffer of the image's format: each pixel is
 * weighed by its mask value m as (image * m + background * (255 - m)) /
 * 255. A row that cannot be read ends the copy with an error; the
 * half-filled buffer is freed, never handed out. */
#include "color.h"
#include "docrows.h"
#include "docstandins.h"

#include <cstring>

namespace {

/* No row could be had from a cursor. */
#define MASKEDBG_ERR_ROW (-82)

/* Columns x0..x1-1 and rows y0..y1-1 of the image; the mask's top-left
 * pixel lies at (maskX, maskY) of the image. */
struct Region {
  long x0, y0, x1, y1;
  short maskX, maskY;
};

void BlendRow(LPBYTE out, const BYTE *image, const BYTE *mask, long count, short n) {
  for (long x = 0; x < count; x++, out += n, image += n) {
    unsigned m = mask[x];
    if (m == 0)
      continue;
    if (m == 255) {
      memcpy(out, image, (size_t)n);
      continue;
    }
    for (short k = 0; k < n; k++)
      out[k] = (BYTE)((image[k] * m + out[k] * (255 - m)) / 255);
  }
}

short BlendRegion(short image, short mask, short target, const Region &g, short n) {
  ROWCURSOR in, m, out;
  short r = BufOpenRows(image, (short)g.y0, BUF_READ | BUF_ROWS_WIDEN, -1, &in);
  if (r != 1)
    return r;
  if ((r = BufOpenRows(mask, (short)(g.y0 - g.maskY), BUF_READ, -1, &m)) != 1) {
    BufCloseRows(&in);
    return r;
  }
  if ((r = BufOpenRows(target, (short)g.y0, BUF_READWRITE | BUF_ROWS_WIDEN, -1, &out)) != 1) {
    BufCloseRows(&m);
    BufCloseRows(&in);
    return r;
  }
  for (long y = g.y0; y < g.y1 && r == 1; y++) {
    const BYTE *a = BufNextRow(&in), *b = BufNextRow(&m);
    LPBYTE t = BufNextRow(&out);
    if (!a || !b || !t) {
      r = MASKEDBG_ERR_ROW;
      break;
    }
    BlendRow(t + (size_t)g.x0 * n, a + (size_t)g.x0 * n, b + (g.x0 - g.maskX), g.x1 - g.x0, n);
  }
  BufCloseRows(&out);
  BufCloseRows(&m);
  BufCloseRows(&in);
  return r;
}

/* A new buffer like image, filled with the background and the region
 * blended over it; 0 when the region is empty. */
short MaskedOnBg(const DOCRECORD &d, short image, short type, Region g) {
  WORD hdr[14];
  if (BufGetHeader(image, hdr) != 1)
    return DOC_ERR_INVALID;
  const short bits = (short)hdr[0], w = (short)hdr[1], h = (short)hdr[2];
  short mw, mh;
  if (BufGetSize(d.mask, &mw, &mh, nullptr) != 1)
    return DOC_ERR_INVALID;
  g.x0 = g.x0 > 0 ? g.x0 : 0;
  g.y0 = g.y0 > 0 ? g.y0 : 0;
  g.x1 = g.x1 < w ? g.x1 : w;
  g.y1 = g.y1 < h ? g.y1 : h;
  g.x0 = g.x0 > g.maskX ? g.x0 : g.maskX;
  g.x1 = g.x1 < (long)g.maskX + mw ? g.x1 : (long)g.maskX + mw;
  g.y0 = g.y0 > g.maskY ? g.y0 : g.maskY;
  g.y1 = g.y1 < (long)g.maskY + mh ? g.y1 : (long)g.maskY + mh;
  short target = BufCreate(bits, w, h, (short)hdr[3], (short)hdr[4], 0);
  if (target < 0)
    return target;
  BYTE value[4] = {0};
  ColorGetForImageType(FALSE, type >= 0 ? DOC_GRAY : d.type, d.palette, value);
  short r = BufFill(target, value);
  if (r == 1 && g.x0 < g.x1 && g.y0 < g.y1)
    r = BlendRegion(image, d.mask, target, g, (short)(bits > 8 ? bits / 8 : 1));
  if (r != 1) {
    BufFree(target);
    return r < 0 ? r : DOC_ERR_INVALID;
  }
  return target;
}

BOOL CoversImage(const DOCRECORD &d) {
  short w, h;
  return BufGetSize(d.image, &w, &h, nullptr) == 1 && d.selX <= 0 && d.selY <= 0 &&
         (long)d.selX + d.selWidth >= w && (long)d.selY + d.selHeight >= h;
}

} // namespace

short DocCopyMaskedOnBg(short doc, short image, short type) {
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d))
    return DOC_ERR_INVALID;
  if (d.mask <= 0 || (d.selKind == 1 && CoversImage(d)))
    return 0;
  Region g = {d.selX, d.selY, (long)d.selX + d.selWidth, (long)d.selY + d.selHeight, d.selX, d.selY};
  return MaskedOnBg(d, image, type, g);
}

short DocCopyFloatMaskedOnBg(short doc, short floating, short type) {
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d))
    return DOC_ERR_INVALID;
  if (d.mask <= 0 || d.selKind == 1)
    return 0;
  short w, h;
  if (BufGetSize(floating, &w, &h, nullptr) != 1)
    return DOC_ERR_INVALID;
  Region g = {0, 0, w, h, 0, 0};
  return MaskedOnBg(d, floating, type, g);
}
