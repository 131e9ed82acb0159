/* Monochrome bitmaps: black-and-white rows as they are (re-aligned when
 * they start inside a byte), and gray rows against the black-and-white
 * thresholds of the 8 x 8 matrix at their destination. */
#include "render.h"
#include "renderint.h"

#include "disp.h"
#include "rowops.h"

#include <kmrows.h>

short RenderGrayAs1Bit(LPCRENDERBLOCK b) {
  if (!MonoThresholds)
    return RENDER_FAILED;
  RENDEROUT o;
  if (!RenderOutBegin(&o, b, RENDER_OUT_MONO, TRUE))
    return RENDER_FAILED;
  for (short i = 0; i < b->rows; i++) {
    LPBYTE row = RenderOutRow(&o);
    const BYTE FAR *src = RenderSourceRow(b, i, 1);
    const BYTE FAR *cells = MonoThresholds + ((b->y + i) & 7) * 8;
    for (short px = 0, c = (short)(b->x & 7); px < b->width; px++, c = (short)((c + 1) & 7))
      if (src[px] >= cells[c])
        row[px >> 3] |= (BYTE)(0x80 >> (px & 7));
    RenderOutPut(&o);
  }
  return RenderOutEnd(&o);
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
