/* RenderDitherToCube and RenderIndexedToCube: RGB, gray, CMYK and indexed
 * rows dithered onto the 6 x 6 x 6 colour cube of the halftone palette
 * and drawn as 8-bit DIBs through it; on black-and-white screens their
 * brightness dithered to black and white. The dither phase follows the
 * destination, so that pieces drawn apart join without a seam. */
#include "render.h"
#include "cmstable.h"
#include "renderint.h"

#include "disp.h"
#include "doc.h"
#include "docstandins.h"
#include "rowops.h"

#include "frame.h"

namespace {

/* The cube rows of the block; table holds the image palette's entries
 * for indexed rows, else 0. */
short CubeRows(LPCRENDERBLOCK b, LPBYTE table) {
  /* The cube's colours would reach a black-and-white screen each as
   * black or white, which keeps neither light nor dark tones: the
   * screen gets the brightness dither of gray rows instead. */
  if (DisplayClass == DISP_MONO)
    return RenderBrightnessAs1Bit(b, table);
  if (!CubeDitherCells || !b->drawPalette || !RowDitherBegin(b->x, b->y))
    return RENDER_FAILED;
  WORD w = (WORD)b->width;
  HGLOBAL scratch = 0;
  LPBYTE rgb = nullptr;
  if (!table && b->type != DOC_RGB && !(rgb = RenderScratchAlloc(&scratch, (long)w * 3)))
    return RENDER_FAILED;
  RowDither.palette = table;
  RENDEROUT o;
  if (!RenderOutBegin(&o, b, RENDER_OUT_DIB8, TRUE)) {
    RenderScratchFree(&scratch);
    return RENDER_FAILED;
  }
  HPALETTE old = SelectPalette(b->dc, b->drawPalette, b->background);
  WndRealizePalette(b->dc);
  short size = table ? 1 : RenderPixelSize(b->type);
  for (short i = 0; i < b->rows; i++) {
    LPBYTE row = RenderOutRow(&o);
    const BYTE FAR *src = RenderSourceRow(b, i, size);
    if (table) {
      RowDitherIndexToCube(row, src, w);
    } else {
      if (b->type == DOC_CMYK)
        ColorCmykRowToRgb(src, rgb, w);
      else if (b->type == DOC_GRAY)
        RowReplicate8(rgb, src, w, 3);
      RowDitherRgbToCube(row, rgb ? rgb : src, w);
    }
    RenderOutPut(&o);
    RowDitherNextRow();
  }
  RenderOutEnd(&o);
  if (old)
    SelectPalette(b->dc, old, FALSE);
  RenderScratchFree(&scratch);
  return RENDER_DRAWN;
}

} // namespace

short RenderDitherToCube(LPCRENDERBLOCK b) { return CubeRows(b, nullptr); }

short RenderIndexedToCube(LPCRENDERBLOCK b) {
  WORD entries = 0;
  if (!b->palette || !GetObject(b->palette, sizeof entries, &entries) || !entries)
    return RENDER_FAILED;
  HGLOBAL h;
  LPBYTE table = RenderScratchAlloc(&h, 256 * 4);
  if (!table)
    return RENDER_FAILED;
  GetPaletteEntries(b->palette, 0, entries > 256 ? 256 : entries, (PALETTEENTRY *)table);
  short r = CubeRows(b, table);
  RenderScratchFree(&h);
  return r;
}
