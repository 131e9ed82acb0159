/* Swatch grids and the small drawing helpers of the palette windows: the
 * index image that lays palette entries out as a grid of cells, the gray
 * ramp of the gray palette image, and the sunken frame around dialog
 * areas. */
#include "pal.h"

#include "bufstore.h"
#include "color.h"

namespace {

/* Largest c with c x c <= n. */
short IntSqrt(short n) {
  short c = 0;
  while ((long)(c + 1) * (c + 1) <= n)
    c++;
  return c;
}

} // namespace

void PalSquareGrid(short count, short FAR *columns, short FAR *rows) {
  const short c = IntSqrt(count);
  const short k = (long)c * c < count ? (short)(c + 1) : c;
  *columns = k;
  *rows = (long)c * k < count ? (short)(c + 1) : c;
}

short PalMakeSwatchImage(short width, short height, short count, short columns, short rows) {
  if (columns <= 0 || rows <= 0 || width <= 0 || height <= 0 || count <= 0)
    return PAL_ERR_INVALID;
  if (count > 256)
    count = 256;
  short image = BufCreate(8, width, height, 1, 4, 0);
  if (image <= 0)
    return image;
  ROWCURSOR out;
  if (BufOpenRows(image, 0, BUF_WRITEONLY, -1, &out) < 1) {
    BufFree(image);
    return PAL_ERR_NOMEM;
  }
  for (short y = 0; y < height; y++) {
    LPBYTE row = BufNextRow(&out);
    if (!row) {
      BufCloseRows(&out);
      BufFree(image);
      return PAL_ERR_NOMEM;
    }
    long base = (long)columns * ((long)y * rows / height);
    for (short x = 0; x < width; x++) {
      long index = (long)x * columns / width + base;
      row[x] = (BYTE)(index < count ? index : count - 1);
    }
  }
  BufCloseRows(&out);
  return image;
}

short PalMakeSquareSwatch(short width, short height, short count) {
  short columns, rows;
  PalSquareGrid(count, &columns, &rows);
  return PalMakeSwatchImage(width, height, count, columns, rows);
}

short PalFillGrayRamp(short image) {
  if (image <= 0)
    return PAL_ERR_NOIMAGE;
  short width, height;
  if (BufGetSize(image, &width, &height, nullptr) != 1 || width <= 0)
    return PAL_ERR_INVALID;
  ROWCURSOR out;
  if (BufOpenRows(image, 0, BUF_WRITEONLY, -1, &out) < 1)
    return PAL_ERR_NOMEM;
  for (short y = 0; y < height; y++) {
    LPBYTE row = BufNextRow(&out);
    if (!row)
      break;
    for (short j = 0; j < width; j++)
      row[j] = (BYTE)(255 - 255L * (width - j) / width);
  }
  BufCloseRows(&out);
  return 1;
}

void PalDrawSunkenFrame(const RECT FAR *rect, HDC dc) {
  RECT r{rect->left + 1, rect->top + 1, rect->right, rect->bottom};
  ColorDrawSunkenEdge(dc, &r);
  MoveTo(dc, r.left, r.bottom - 1);
  LineTo(dc, r.left, r.top);
  LineTo(dc, r.right, r.top);
}
