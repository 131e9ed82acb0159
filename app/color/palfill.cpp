/* A list of colours drawn as a grid of swatches into a palette image of
 * one, three or four bytes a pixel (gray, RGB, CMYK), with optional
 * separator lines between the cells. */
#include "pal.h"

#include "bufstore.h"
#include "colorcache.h"

#include <cstring>

namespace {

/* The colours in the image's pixel form, bytes bytes each. */
void PixelForms(short count, const BYTE FAR *rgb, short bytes, LPBYTE out) {
  for (short i = 0; i < count; i++) {
    const BYTE *c = rgb + i * 3;
    LPBYTE o = out + i * bytes;
    if (bytes == 1) {
      // The weights add up to 1000, so white stays 255; pure red gives 76245 / 1000 = 76.
      o[0] = (BYTE)((299L * c[0] + 587L * c[1] + 114L * c[2]) / 1000);
    } else if (bytes == 3) {
      memcpy(o, c, 3);
    } else {
      DWORD packed = c[0] | ((DWORD)c[1] << 8) | ((DWORD)c[2] << 16);
      EyedropRgbToCmykCached(TRUE, packed, o);
    }
  }
}

} // namespace

short PalFillFromColours(short image, short columns, short rows, short count, const BYTE FAR *colours,
                         short separatorMode, BYTE separator) {
  short width, height, bytes;
  if (!colours || count <= 0 || BufGetSize(image, &width, &height, &bytes) != 1)
    return PAL_ERR_INVALID;
  if (bytes != 1 && bytes != 3 && bytes != 4)
    return PAL_ERR_INVALID;
  // forms has room for 256 colours, and a swatch pixel is a single byte that selects one of them.
  if (count > 256)
    count = 256;
  // The swatch image holds colour numbers, not colours, so the same grid serves every pixel form.
  // Unless both columns and rows are given, the square layout is used.
  short index = columns > 0 && rows > 0 ? PalMakeSwatchImage(width, height, count, columns, rows)
                                        : PalMakeSquareSwatch(width, height, count);
  if (index <= 0)
    return index;
  BYTE forms[256 * 4];
  PixelForms(count, colours, bytes, forms);
  ROWCURSOR in, out;
  if (BufOpenRows(index, 0, BUF_READ, -1, &in) < 1) {
    BufFree(index);
    return PAL_ERR_NOMEM;
  }
  if (BufOpenRows(image, 0, BUF_WRITEONLY, -1, &out) < 1) {
    BufCloseRows(&in);
    BufFree(index);
    return PAL_ERR_NOMEM;
  }
  BYTE above = 0;
  short r = 1;
  for (short y = 0; y < height; y++) {
    const BYTE *s = BufNextRow(&in);
    LPBYTE t = BufNextRow(&out);
    if (!s || !t) {
      r = PAL_ERR_NOMEM;
      break;
    }
    // The first pixel's number changes where a new band of cells begins, so the line takes that
    // band's top row. The image's outer rows get none.
    BOOL separatorRow = separatorMode && y > 0 && y < height - 1 && s[0] != above;
    above = s[0];
    for (short x = 0; x < width; x++) {
      LPBYTE p = t + (long)x * bytes;
      // The line takes a cell's last column. Testing x < width - 1 first keeps s[x + 1] inside the
      // row. Numbers are compared, so neighbouring cells of equal colour are still parted.
      BOOL cut = separatorRow || (separatorMode && x > 0 && x < width - 1 && s[x] != s[x + 1]);
      if (cut)
        memset(p, separator, bytes);
      else
        memcpy(p, forms + s[x] * bytes, bytes);
    }
  }
  BufCloseRows(&in);
  BufCloseRows(&out);
  BufFree(index);
  return r;
}
