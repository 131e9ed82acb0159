/* Monochrome bitmaps: black-and-white rows as they are (re-aligned when
 * they start inside a byte), and gray rows, or the brightness of colour
 * rows, against the black-and-white thresholds of the 8 x 8 matrix at
 * their destination. */
#include "render.h"
#include "cmstable.h"
#include "renderint.h"

#include "disp.h"
#include "doc.h"
#include "docstandins.h"
#include "rowops.h"

#include <kmrows.h>

namespace {

/* Gray values against the thresholds of the matrix row of device row y,
 * from the cell of device column x on. */
void ThresholdRow(LPBYTE row, const BYTE FAR *gray, short width, short x, short y) {
  const BYTE FAR *cells = MonoThresholds + (y & 7) * 8;
  for (short px = 0, c = (short)(x & 7); px < width; px++, c = (short)((c + 1) & 7))
    if (gray[px] >= cells[c])
      row[px >> 3] |= (BYTE)(0x80 >> (px & 7));
}

} // namespace

short RenderGrayAs1Bit(LPCRENDERBLOCK b) {
  if (!MonoThresholds)
    return RENDER_FAILED;
  RENDEROUT o;
  if (!RenderOutBegin(&o, b, RENDER_OUT_MONO, TRUE))
    return RENDER_FAILED;
  for (short i = 0; i < b->rows; i++) {
    ThresholdRow(RenderOutRow(&o), RenderSourceRow(b, i, 1), b->width, b->x, (short)(b->y + i));
    RenderOutPut(&o);
  }
  return RenderOutEnd(&o);
}

short RenderBrightnessAs1Bit(LPCRENDERBLOCK b, const BYTE FAR *table) {
  if (!MonoThresholds)
    return RENDER_FAILED;
  const WORD w = (WORD)b->width;
  HGLOBAL scratch = 0;
  /* A CMYK row becomes RGB first; the gray row follows it. */
  LPBYTE rgb = RenderScratchAlloc(&scratch, (long)w * 4);
  if (!rgb)
    return RENDER_FAILED;
  LPBYTE gray = rgb + (long)w * 3;
  RENDEROUT o;
  if (!RenderOutBegin(&o, b, RENDER_OUT_MONO, TRUE)) {
    RenderScratchFree(&scratch);
    return RENDER_FAILED;
  }
  const short size = table ? 1 : RenderPixelSize(b->type);
  for (short i = 0; i < b->rows; i++) {
    const BYTE FAR *src = RenderSourceRow(b, i, size), *g = gray;
    if (table)
      RowIndexToGray(gray, table, src, w);
    else if (b->type == DOC_CMYK) {
      ColorCmykRowToRgb(src, rgb, w);
      RowRgbToGray(gray, rgb, w);
    } else if (b->type == DOC_RGB)
      RowRgbToGray(gray, src, w);
    else
      g = src;
    ThresholdRow(RenderOutRow(&o), g, b->width, b->x, (short)(b->y + i));
    RenderOutPut(&o);
  }
  short drawn = RenderOutEnd(&o);
  RenderScratchFree(&scratch);
  return drawn;
}

short RenderMonoRows(LPCRENDERBLOCK b) {
  HGLOBAL h = 0;
  LPBYTE bytes = nullptr;
  long bits = (long)b->sourceX + b->width;
  if (b->sourceX && !(bytes = RenderScratchAlloc(&h, (bits + 4) * 2)))
    return RENDER_FAILED;
  RENDEROUT o;
  if (!RenderOutBegin(&o, b, RENDER_OUT_MONO, FALSE)) {
    RenderScratchFree(&h);
    return RENDER_FAILED;
  }
  for (short i = 0; i < b->rows; i++) {
    LPBYTE row = RenderOutRow(&o);
    const BYTE FAR *src = b->source + (long)i * b->stride;
    if (bytes) {
      KmBitsToBytes(bytes, src, (size_t)bits, 1);
      KmBytesToBits(row, bytes + b->sourceX, (size_t)b->width, 0);
    } else {
      MemCopyFar(row, src, (WORD)((b->width + 7) / 8));
    }
    RenderOutPut(&o);
  }
  RenderOutEnd(&o);
  RenderScratchFree(&h);
  return RENDER_DRAWN;
}
