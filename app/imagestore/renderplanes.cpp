/* Device bitmaps of the 8- and 16-colour screens, one bit a plane and one
 * plane row per screen plane: colour and indexed rows by the black-and-
 * white threshold on each of red, green and blue (plane 0, 1, 2; the
 * intensity plane 3, on four-plane screens, with any of them), and gray
 * rows onto the VGA's 16-step gray ramp in the DAC. */
#include "render.h"
#include "cmstable.h"
#include "renderint.h"

#include "disp.h"
#include "doc.h"
#include "docstandins.h"
#include "rowops.h"

namespace {

inline void SetBit(LPBYTE planeRow, short px) { planeRow[px >> 3] |= (BYTE)(0x80 >> (px & 7)); }

/* Colour rows; table holds 4-byte palette entries for indexed rows. */
short ColourPlanes(LPCRENDERBLOCK b, const BYTE FAR *table) {
  if (!MonoThresholds)
    return RENDER_FAILED;
  WORD w = (WORD)b->width;
  HGLOBAL scratch = 0;
  LPBYTE rgb = nullptr;
  if ((table || b->type != DOC_RGB) && !(rgb = RenderScratchAlloc(&scratch, (long)w * 3)))
    return RENDER_FAILED;
  RENDEROUT o;
  if (!RenderOutBegin(&o, b, RENDER_OUT_PLANES, TRUE)) {
    RenderScratchFree(&scratch);
    return RENDER_FAILED;
  }
  short size = table ? 1 : RenderPixelSize(b->type);
  for (short i = 0; i < b->rows; i++) {
    LPBYTE row = RenderOutRow(&o);
    const BYTE FAR *src = RenderSourceRow(b, i, size);
    if (table)
      RowIndexToRgb(rgb, table, src, w);
    else if (b->type == DOC_CMYK)
      ColorCmykRowToRgb(src, rgb, w);
    const BYTE FAR *px3 = rgb ? rgb : src;
    const BYTE FAR *cells = MonoThresholds + ((b->y + i) & 7) * 8;
    for (short px = 0, c = (short)(b->x & 7); px < b->width; px++, c = (short)((c + 1) & 7), px3 += 3) {
      BYTE t = cells[c];
      bool any = false;
      for (short p = 0; p < 3; p++)
        if (px3[p] >= t) {
          SetBit(row + p * o.planeBytes, px);
          any = true;
        }
      if (any && o.planes == 4)
        SetBit(row + 3 * o.planeBytes, px);
    }
    RenderOutPut(&o);
  }
  RenderOutEnd(&o);
  RenderScratchFree(&scratch);
  return RENDER_DRAWN;
}

} // namespace

short RenderColorPlanes16(LPCRENDERBLOCK b) { return ColourPlanes(b, nullptr); }

short RenderIndexedPlanes16(LPCRENDERBLOCK b) {
  HGLOBAL h;
  LPBYTE table = RenderScratchAlloc(&h, 256 * 4);
  if (!table)
    return RENDER_FAILED;
  WORD entries = 0;
  if (b->palette && GetObject(b->palette, sizeof entries, &entries) && entries)
    GetPaletteEntries(b->palette, 0, entries > 256 ? 256 : entries, (PALETTEENTRY *)table);
  else
    GetSystemPaletteEntries(b->dc, 0, 256, (PALETTEENTRY *)table);
  short r = ColourPlanes(b, table);
  RenderScratchFree(&h);
  return r;
}

short RenderGrayPlanesDac(LPCRENDERBLOCK b) {
  HLOCAL levelBlock, thresholdBlock;
  if (!DispBuild17LevelTables(&levelBlock, &thresholdBlock))
    return RENDER_FAILED;
  const BYTE *level = (const BYTE *)LocalLock(levelBlock), *remainder = level + 256;
  const BYTE *thresholds = (const BYTE *)LocalLock(thresholdBlock);
  RENDEROUT o;
  short result = RenderOutBegin(&o, b, RENDER_OUT_PLANES, TRUE);
  for (short i = 0; result && i < b->rows; i++) {
    LPBYTE row = RenderOutRow(&o);
    const BYTE FAR *src = RenderSourceRow(b, i, 1);
    const BYTE *cells = thresholds + ((b->y + i) & 7) * 8;
    for (short px = 0, c = (short)(b->x & 7); px < b->width; px++, c = (short)((c + 1) & 7)) {
      BYTE v = src[px];
      BYTE value = VgaRegisterOrder[level[v] + (remainder[v] >= cells[c] ? 1 : 0)];
      for (short p = 0; p < o.planes; p++)
        if (value & (1 << p))
          SetBit(row + p * o.planeBytes, px);
    }
    RenderOutPut(&o);
  }
  if (result)
    RenderOutEnd(&o);
  LocalUnlock(thresholdBlock);
  LocalUnlock(levelBlock);
  LocalFree(thresholdBlock);
  LocalFree(levelBlock);
  return result;
}
