/* Monochrome: each colour replaced by its luminance (38 R + 75 G + 15 B)
 * / 128, as gray or with the hue and saturation of the foreground or
 * background colour. CMYK rows go through RGB and back. */
#include "filterkern.h"

#include "cmstable.h"
#include "color.h"
#include "rowhsb.h"

namespace {

const DWORD CMYK_PROBE_A = 120000, CMYK_PROBE_B = 80000;

/* One RGB row in place; hsb holds the width's pixels when tinting. */
void MonoRow(LPBYTE rgb, int w, const HSBPIXEL *tint, HSBPIXEL *hsb) {
  for (int x = 0; x < w; x++) {
    BYTE *p = rgb + (size_t)x * 3;
    const BYTE g = (BYTE)((38 * p[0] + 75 * p[1] + 15 * p[2]) >> 7);
    if (tint) {
      hsb[x] = *tint;
      hsb[x].bri = g;
    } else {
      p[0] = p[1] = p[2] = g;
    }
  }
  if (tint)
    RowHsbToRgb(rgb, hsb, (WORD)w);
}

BOOL CanAllocate(DWORD bytes) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!h)
    return FALSE;
  GlobalFree(h);
  return TRUE;
}

} // namespace

short FilterMonochrome(short tint) {
  const short layout = FilterGeometry.layout;
  if (layout != FILTER_LAYOUT_RGB && layout != FILTER_LAYOUT_CMYK)
    return FILTER_ERR_INVALID;
  const int w = FilterGeometry.width;
  if (layout == FILTER_LAYOUT_CMYK && !(CanAllocate(CMYK_PROBE_A) && CanAllocate(CMYK_PROBE_B)))
    return FILTER_ERR_NOMEM;
  HSBPIXEL color;
  if (tint == 1 || tint == 2) {
    BYTE rgb[3];
    ColorAccessFgBg(tint == 1 ? COLOR_GET_FG_BYTES : COLOR_GET_BG_BYTES, 0, 0, 0, (LPARAM)rgb);
    RowRgbToHsb(&color, rgb, 1);
  }
  const BOOL tinted = tint == 1 || tint == 2;
  /* The HSB row follows the RGB row at an aligned offset. */
  const DWORD hsbAt = ((DWORD)(w + 1) * 3 + 7) & ~(DWORD)7;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, hsbAt + (tinted ? (DWORD)w * sizeof(HSBPIXEL) : 0));
  if (!block)
    return FILTER_ERR_NOMEM;
  LPBYTE scratch = (LPBYTE)GlobalLock(block);
  HSBPIXEL *hsb = (HSBPIXEL *)(scratch + hsbAt);
  ROWCURSOR src, dst;
  short r = BufOpenRows(FilterGeometry.source, 0, BUF_READ, -1, &src);
  if (r >= 0 && (r = BufOpenRows(FilterGeometry.target, 0, BUF_WRITEONLY, -1, &dst)) < 0)
    BufCloseRows(&src);
  if (r >= 0) {
    r = 0;
    for (short y = 0; y < FilterGeometry.height && r == 0; y++) {
      const BYTE *s = BufSeekRow(&src, y);
      LPBYTE t = BufSeekRow(&dst, y);
      if (!s || !t) {
        r = FILTER_ERR_ROW;
        break;
      }
      if (layout == FILTER_LAYOUT_RGB) {
        memcpy(t, s, (size_t)w * 3);
        MonoRow(t, w, tinted ? &color : nullptr, hsb);
      } else {
        ColorCmykRowToRgb(s, scratch, (WORD)w);
        MonoRow(scratch, w, tinted ? &color : nullptr, hsb);
        ColorRgbRowToCmyk(scratch, t, (WORD)w);
      }
      r = FilterRowDone(t, y);
    }
    BufCloseRows(&dst);
    BufCloseRows(&src);
  }
  GlobalUnlock(block);
  GlobalFree(block);
  return r;
}
